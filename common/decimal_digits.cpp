/*
 * Turns a finite float or double into rounded decimal digits and an exponent, by letting to_chars
 * write scientific text and taking that apart.
 */
#include "common/decimal_digits_p.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Splits to_chars' scientific text "d.ddde+XX" into digits and exponent.
DecimalDigits from_scientific(const char* begin, const char* end, bool negative) {
    DecimalDigits out;
    out.digits.clear();
    const char* p = begin;
    for (; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            out.digits.push_back(*p);
    }
    if (p != end)
        out.exponent = std::atoi(std::string(p + 1, end).c_str());
    // Brings the digits to their shortest form: 1500 at 4 digits arrives as 1.500e+03 and leaves
    // as "15" with exponent 3.
    while (out.digits.size() > 1 && out.digits.back() == '0')
        out.digits.pop_back();
    // Zero has one form, so -0.0 loses its sign.
    if (out.digits.empty() || out.digits == "0") {
        out.digits = "0";
        out.exponent = 0;
        out.negative = false;
    } else {
        out.negative = negative;
    }
    return out;
}

template <typename F> DecimalDigits digits_of(F v, int significant) {
    char buffer[64];
    // The precision of to_chars counts digits after the point, hence significant - 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(v),
                                      std::chars_format::scientific, significant - 1);
    return from_scientific(buffer, result.ptr, std::signbit(v));
}

} // namespace

DecimalDigits decimal_digits(double v, int significant) {
    return digits_of(v, significant);
}

DecimalDigits decimal_digits(float v, int significant) {
    return digits_of(v, significant);
}
