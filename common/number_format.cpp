#include "common/number_format.h"

#include "common/decimal_digits_p.h"
#include "common/number_text.h"

#include <cmath>
#include <optional>

namespace {

// A parsed display format: digit placeholders before and after the point.
struct DigitFormat {
    QString integer_places; // '0' and '#' before the point
    QString decimal_places; // '0' and '#' after the point
    bool has_point = false;
    bool percent = false;
};

std::optional<DigitFormat> parse_format(const QString& format) {
    DigitFormat f;
    QString body = format;
    if (body.endsWith(u'%')) {
        f.percent = true;
        body.chop(1);
    }
    for (const QChar c : body) {
        if (c == u'.') {
            if (f.has_point)
                return std::nullopt;
            f.has_point = true;
        } else if (c == u'0' || c == u'#') {
            (f.has_point ? f.decimal_places : f.integer_places).append(c);
        } else {
            return std::nullopt;
        }
    }
    if (f.integer_places.isEmpty() && f.decimal_places.isEmpty())
        return std::nullopt;
    return f;
}

// Adds one to a string of decimal digits, growing it on a carry out.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude of d times 10^places, rounded half away from zero to a whole
// number, as a string of digits (at least one).
std::string scaled_rounded(const DecimalDigits& d, int places) {
    const int last = d.exponent + places; // index of the units digit
    if (last < -1)
        return "0";
    if (last == -1)
        return d.digits[0] >= '5' ? "1" : "0";
    std::string kept = d.digits.substr(0, std::size_t(last) + 1);
    kept.append(std::size_t(last) + 1 - kept.size(), '0');
    const char next =
        std::size_t(last) + 1 < d.digits.size() ? d.digits[std::size_t(last) + 1] : '0';
    if (next >= '5')
        increment(kept);
    return kept;
}

} // namespace

QString format_number(double v, const QString& format) {
    const std::optional<DigitFormat> f = parse_format(format);
    if (!f || !std::isfinite(v))
        return general_text(v);

    DecimalDigits d = decimal_digits(v, 15);
    if (f->percent && d.digits != "0")
        d.exponent += 2;
    const int places = int(f->decimal_places.size());
    std::string scaled = scaled_rounded(d, places);
    if (scaled.size() < std::size_t(places) + 1)
        scaled.insert(0, std::size_t(places) + 1 - scaled.size(), '0');

    std::string whole = scaled.substr(0, scaled.size() - std::size_t(places));
    std::string decimals = scaled.substr(scaled.size() - std::size_t(places));
    const bool is_zero = scaled.find_first_not_of('0') == std::string::npos;

    whole.erase(0, whole.find_first_not_of('0')); // "" when all zeros
    const auto min_whole = std::size_t(f->integer_places.count(u'0'));
    if (whole.size() < min_whole)
        whole.insert(0, min_whole - whole.size(), '0');
    while (!decimals.empty() && decimals.back() == '0' &&
           f->decimal_places[qsizetype(decimals.size()) - 1] == u'#')
        decimals.pop_back();

    std::string out;
    if (d.negative && !is_zero)
        out.push_back('-');
    out.append(whole);
    if (f->has_point) {
        out.push_back('.');
        out.append(decimals);
    }
    if (f->percent)
        out.push_back('%');
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}
