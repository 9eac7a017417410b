#pragma once

#include <string>

// A finite number as decimal digits rounded to a number of significant
// digits: value = (-1 if negative) * d0.d1d2... * 10^exponent. Shared by the
// general text form and the display formats so both see the same digits.
struct DecimalDigits {
    bool negative = false;
    std::string digits = "0"; // ASCII digits, no trailing zeros; "0" for zero
    int exponent = 0;
};

// v correctly rounded to `significant` digits (1..17); v must be finite.
DecimalDigits decimal_digits(double v, int significant);
DecimalDigits decimal_digits(float v, int significant);
