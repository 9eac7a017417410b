#pragma once

#include <QString>

// A number shown under a fixed display format made of digit placeholders:
// "0" a digit always shown, "#" a digit shown only when significant, at most
// one ".", and an optional trailing "%" that multiplies by 100. The program
// uses "#0.0", "#0.00", "##0.000", "0.000", "0.00", "###", "##", "###0.0",
// "#0.0#%", "00" and "#00".
//
// The value is first taken as its 15-significant-digit decimal form (as
// general_text gives it) and that decimal text is rounded half away from
// zero to the number of decimal places of the format, so 2.345 under "0.00"
// gives "2.35" as by hand. The integer part is never cut; it has at least as
// many digits as the format has "0" before the point, so 0 under "##" is "".
// Trailing decimal zeros at "#" places are dropped ("#0.0#%": 0.5 gives
// "50.0%", 2/3 gives "66.67%"). A value that rounds to zero has no minus sign.
// A format with any other character, or an empty one, and a value that is
// not finite, give general_text(v) ("NaN", "inf", "-inf").
QString format_number(double v, const QString& format);
