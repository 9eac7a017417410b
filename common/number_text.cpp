/*
 * Turns floating-point values into text in two steps: decimal_digits reduces a finite value to a
 * sign, digits and a decimal exponent, and general_layout arranges them. Infinities and
 * not-a-number are answered before the first step, so the layout never meets them. The signed and
 * chart forms only add blanks to general_text's result and so share its rounding.
 */
#include "common/number_text.h"

#include "common/decimal_digits_p.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The text of infinities and not-a-number, which no exam value should be.
QString non_finite_text(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    return v < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
}

// Lays digits out in CStr's form: fixed notation for -5 < exponent <
// significant, otherwise mantissa "E" signed exponent of two or more digits.
QString general_layout(const DecimalDigits& d, int significant) {
    std::string out;
    if (d.negative)
        out.push_back('-');
    const int count = int(d.digits.size());
    if (d.exponent >= significant || d.exponent < -4) {
        out.push_back(d.digits[0]);
        if (count > 1) {
            out.push_back('.');
            out.append(d.digits, 1, std::string::npos);
        }
        out.push_back('E');
        out.push_back(d.exponent < 0 ? '-' : '+');
        const std::string e = std::to_string(std::abs(d.exponent));
        if (e.size() < 2)
            out.push_back('0');
        out.append(e);
    } else if (d.exponent < 0) {
        out.append("0.");
        // Exponent -3 with digits "123" puts two zeros after the point: "0.00123".
        out.append(std::size_t(-d.exponent - 1), '0');
        out.append(d.digits);
    } else {
        // The exponent counts from the first digit, so 1234.5 has exponent 3 and four whole
        // digits. With fewer digits than that, zeros fill up: "12" at exponent 3 becomes "1200".
        const int whole = d.exponent + 1;
        if (count <= whole) {
            out.append(d.digits);
            out.append(std::size_t(whole - count), '0');
        } else {
            out.append(d.digits, 0, std::size_t(whole));
            out.push_back('.');
            out.append(d.digits, std::size_t(whole), std::string::npos);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

} // namespace

QString general_text(double v) {
    if (!std::isfinite(v))
        return non_finite_text(v);
    return general_layout(decimal_digits(v, 15), 15);
}

QString general_text_single(float v) {
    if (!std::isfinite(v))
        return non_finite_text(double(v));
    // Fifteen digits would show the float's binary tail, 87.3000030517578 for 87.3f.
    return general_layout(decimal_digits(v, 7), 7);
}

QString signed_text(double v) {
    const QString text = general_text(v);
    return text.startsWith(u'-') ? text : u' ' + text;
}

QString chart_text(double v) {
    return signed_text(v) + u' ';
}
