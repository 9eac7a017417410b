#pragma once

#include <QString>

// The general number-to-text form (classic BASIC's CStr): up to 15
// significant digits, no trailing zeros, no decimal point for whole values,
// "." as separator, a leading "0" before the point. Fixed notation for
// decimal exponents -5 < e < 15, otherwise "1.5E+15" / "1E-05" (mantissa
// without trailing zeros, signed exponent of at least two digits). -0 gives
// "0". Not-a-number gives "NaN", infinities "inf" and "-inf".
QString general_text(double v);

// The same for single-precision values: 7 significant digits, fixed notation
// for -5 < e < 7 (87.3f gives "87.3").
QString general_text_single(float v);

// general_text with one leading blank where a minus sign would stand
// (classic BASIC's Str): 45 gives " 45", -3 gives "-3".
QString signed_text(double v);

// signed_text plus one trailing blank, the form of numbers drawn into a
// chart: 30 gives " 30 ", -2.5 gives "-2.5 ".
QString chart_text(double v);
