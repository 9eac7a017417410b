/*
 * Reads numbers from text by collecting the accepted characters into a plain ASCII string and
 * handing that to strtod_l. numeric_value takes whatever number the text starts with and skips
 * blanks between its characters, while counts_as_numeric demands that the whole trimmed text be
 * one number. So "1 2" has the value 12 but does not count as numeric, and the empty text gives 0
 * and false.
 */
#include "common/numeric.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool is_blank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool is_digit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool is_sign(QChar c) {
    return c == u'+' || c == u'-';
}

// The C locale for strtod_l, so the decimal point is "." whatever the
// program's locale is.
locale_t c_locale() {
    // Created once on first use and kept for the life of the process, so no caller may free it.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// The collected decimal text as a double; overflow clamped to +/-DBL_MAX.
double decimal_to_double(const std::string& number) {
    // No end pointer is needed: the callers pass only text already checked to be a complete
    // number.
    double v = strtod_l(number.c_str(), nullptr, c_locale());
    if (std::isinf(v))
        v = std::copysign(DBL_MAX, v);
    return v == 0.0 ? 0.0 : v; // -0 becomes +0
}

// The characters of the number the text starts with, blanks left out; empty
// when the text starts with no number.
std::string leading_number(const QString& text) {
    std::string out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skip_blanks = [&] {
        while (i < n && is_blank(text[i]))
            ++i;
    };
    const auto take_digits = [&] {
        bool any = false;
        while (i < n && is_digit(text[i])) {
            out.push_back(char(text[i].unicode()));
            ++i;
            any = true;
            // Skipping blanks after each digit lets "1 234" be collected as "1234".
            skip_blanks();
        }
        return any;
    };

    skip_blanks();
    if (i < n && is_sign(text[i])) {
        out.push_back(char(text[i].unicode()));
        ++i;
        skip_blanks();
    }
    bool mantissa = take_digits();
    if (i < n && text[i] == u'.') {
        out.push_back('.');
        ++i;
        skip_blanks();
        // take_digits() must stand first: with mantissa already true, the other order would skip
        // the call and leave the 5 of "1.5" unread.
        mantissa = take_digits() || mantissa;
    }
    // A lone sign or point ends here, so "-" and "." give 0 in numeric_value.
    if (!mantissa)
        return {};
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // Remembers the length so that an exponent without digits can be taken back whole,
        // together with its "e" and sign.
        const std::size_t before_exponent = out.size();
        out.push_back('e');
        ++i;
        skip_blanks();
        if (i < n && is_sign(text[i])) {
            out.push_back(char(text[i].unicode()));
            ++i;
            skip_blanks();
        }
        if (!take_digits())
            out.resize(before_exponent); // "1e" and "1e+" read as 1
    }
    return out;
}

} // namespace

double numeric_value(const QString& text) {
    const std::string number = leading_number(text);
    if (number.empty())
        return 0.0;
    return decimal_to_double(number);
}

bool counts_as_numeric(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;

    std::string number;
    qsizetype i = begin;
    const auto take_digits = [&] {
        bool any = false;
        while (i < end && is_digit(text[i])) {
            number.push_back(char(text[i].unicode()));
            ++i;
            any = true;
        }
        return any;
    };

    if (i < end && is_sign(text[i]))
        number.push_back(char(text[i++].unicode()));
    bool mantissa = take_digits();
    if (i < end && text[i] == u'.') {
        number.push_back('.');
        ++i;
        mantissa = take_digits() || mantissa;
    }
    if (!mantissa)
        return false;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        number.push_back('e');
        ++i;
        if (i < end && is_sign(text[i]))
            number.push_back(char(text[i++].unicode()));
        // Unlike leading_number, nothing is taken back here: "1e" makes the whole text fail.
        if (!take_digits())
            return false;
    }
    // Leftover characters such as the "a" of "12a", or an inner blank, end up here.
    if (i != end)
        return false;

    const double v = strtod_l(number.c_str(), nullptr, c_locale());
    // "1e999" overflows and is refused; "1e-999" merely underflows and still counts.
    return !std::isinf(v);
}
