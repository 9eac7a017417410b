#pragma once

#include <QString>

// The numeric value of a typed or loaded text, the way classic BASIC's Val
// reads it: the decimal number the text starts with. Blanks (space, tab, line
// feed, carriage return) anywhere are ignored, reading stops at the first
// character that cannot continue the number, and a text that starts with no
// number gives 0. Only ASCII digits count. The value is the correctly rounded
// double of the collected decimal text (independent of the C locale); a zero
// result is always +0. A magnitude beyond the double range gives +/-DBL_MAX
// (where Val would raise an overflow), never an infinity.
double numeric_value(const QString& text);

// True when the whole text, apart from leading and trailing blanks, is one
// number: optional sign, digits with an optional decimal point (".5" and "5."
// count), optional exponent (e or E, optional sign, at least one digit). No
// inner blanks, no thousands separators. The empty text, blanks only, and a
// number beyond the double range (as IsNumeric) do not count.
bool counts_as_numeric(const QString& text);
