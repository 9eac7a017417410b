/*
 * Checks format_number against tables of hand-written results and against integer arithmetic over
 * large ranges of values. The tables fix the meaning of each display format, including signs, zero
 * and optional digits, and the plain text returned for formats or values that cannot be applied.
 * The sweeps build the expected text from whole numbers, so no binary fraction enters the
 * reference. Throughout, halves round away from zero as judged by the decimal text of the value.
 */
#include "common/number_format.h"

#include <QTest>

#include <cfloat>
#include <cmath>

// format_number under the program's fixed display formats.
class TstNumberFormat : public QObject {
    Q_OBJECT

  private slots:
    void format_number_data();
    void format_number();
    void format_number_rejects_data();
    void format_number_rejects();
    void two_decimals_round_like_by_hand();
    void one_decimal_rounds_like_by_hand();
    void percent_rounds_like_by_hand();
};

namespace {

// Adds one row; the order of value, format and expected text must match the columns declared by
// both data functions.
void add(const char* name, double value, const char* format, const char* expected) {
    QTest::newRow(name) << value << QString::fromUtf8(format) << QString::fromUtf8(expected);
}

// The decimal text of n / 10^places rounded by hand: half away from zero to
// `keep` places.
QString by_hand(long long n, int places, int keep) {
    // The sign is set aside so that integer division, which cuts toward zero, rounds both signs
    // alike.
    const bool negative = n < 0;
    long long m = negative ? -n : n;
    long long unit = 1;
    // unit becomes the weight of the dropped digits, so keep must not exceed places. With 3 places
    // and 2 kept it is 10.
    for (int i = 0; i < places - keep; ++i)
        unit *= 10;
    // For n = -2345 this gives (2345 + 5) / 10 = 235, and the final text is "-2.35".
    m = (m + unit / 2) / unit; // half away from zero, on the decimal digits
    long long scale = 1;
    for (int i = 0; i < keep; ++i)
        scale *= 10;
    QString text = QString::number(m / scale);
    // The fraction is padded with zeros to its full width: 101 hundredths give "1" and "01", not
    // "1.1".
    if (keep > 0)
        text += u'.' + QStringLiteral("%1").arg(m % scale, keep, 10, QChar(u'0'));
    // A value that rounds to zero loses its minus sign: -4 thousandths become "0.00".
    return (negative && m != 0 ? QStringLiteral("-") : QString()) + text;
}

} // namespace

void TstNumberFormat::format_number_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    add("#0.0 30", 30, "#0.0", "30.0");
    add("#0.0 87.5", 87.5, "#0.0", "87.5");
    add("#0.0 0.5 keeps its zero", 0.5, "#0.0", "0.5");
    // The digit places before the point set a minimum; larger numbers keep all their digits.
    add("#0.0 1234 not cut", 1234, "#0.0", "1234.0");
    add("#0.0 zero", 0, "#0.0", "0.0");
    add("#0.0 minus zero", -0.0, "#0.0", "0.0");
    // The sign is decided after rounding, so this row has none while -0.05 in the next one rounds
    // to -0.1 and keeps it.
    add("#0.0 -0.04 rounds to zero unsigned", -0.04, "#0.0", "0.0");
    add("#0.0 -0.05 half away", -0.05, "#0.0", "-0.1");
    add("#0.0 0.05", 0.05, "#0.0", "0.1");
    add("#0.0 0.25", 0.25, "#0.0", "0.3");
    // The nearest double lies just below 0.35, so rounding its exact binary value would give 0.3.
    add("#0.0 0.35 by its decimal text", 0.35, "#0.0", "0.4");
    add("#0.0 2.45", 2.45, "#0.0", "2.5");
    add("#0.0 9.95 carries", 9.95, "#0.0", "10.0");
    add("#0.0 76.35", 76.35, "#0.0", "76.4");
    // This value exceeds the range of a 64-bit integer, so the digits must not pass through one.
    add("#0.0 1e20", 1e20, "#0.0", "100000000000000000000.0");
    add("#0.0 1e-20", 1e-20, "#0.0", "0.0");
    add("#0.00 2.345", 2.345, "#0.00", "2.35");
    add("#0.00 0.125", 0.125, "#0.00", "0.13");
    add("#0.00 1.005", 1.005, "#0.00", "1.01");
    add("#0.00 -2.345", -2.345, "#0.00", "-2.35");
    add("#0.00 2.675", 2.675, "#0.00", "2.68");
    add("#0.00 87.5", 87.5, "#0.00", "87.50");
    add("#0.00 zero", 0, "#0.00", "0.00");
    add("#0.00 -0.001", -0.001, "#0.00", "0.00");
    add("#0.00 -0.005", -0.005, "#0.00", "-0.01");
    add("#0.00 9.995 carries", 9.995, "#0.00", "10.00");
    add("#0.00 1/3", 1.0 / 3, "#0.00", "0.33");
    add("#0.00 2/3", 2.0 / 3, "#0.00", "0.67");
    add("#0.00 0.1+0.2", 0.1 + 0.2, "#0.00", "0.30");
    add("0.00 2.345", 2.345, "0.00", "2.35");
    add("0.00 0.125", 0.125, "0.00", "0.13");
    add("0.00 1.005", 1.005, "0.00", "1.01");
    add("0.00 -2.345", -2.345, "0.00", "-2.35");
    add("0.00 1234.5", 1234.5, "0.00", "1234.50");
    add("##0.000 0.5", 0.5, "##0.000", "0.500");
    add("##0.000 1/3", 1.0 / 3, "##0.000", "0.333");
    add("##0.000 1234.5678", 1234.5678, "##0.000", "1234.568");
    add("##0.000 0.0005", 0.0005, "##0.000", "0.001");
    add("##0.000 -0.0004", -0.0004, "##0.000", "0.000");
    add("##0.000 0.8765", 0.8765, "##0.000", "0.877");
    add("0.000 0.5", 0.5, "0.000", "0.500");
    add("0.000 2/3", 2.0 / 3, "0.000", "0.667");
    add("0.000 -1.0005", -1.0005, "0.000", "-1.001");
    // With # places only, zero has no digit to show. This holds for values that round to zero too,
    // so 0.4 is empty while 0.5 gives "1".
    add("### zero is empty", 0, "###", "");
    add("### 5", 5, "###", "5");
    add("### 123", 123, "###", "123");
    add("### 1234 not cut", 1234, "###", "1234");
    add("### 0.4", 0.4, "###", "");
    add("### 0.5", 0.5, "###", "1");
    add("### -0.4", -0.4, "###", "");
    add("### -3", -3, "###", "-3");
    add("### 2.5", 2.5, "###", "3");
    add("### 12.5", 12.5, "###", "13");
    add("## zero is empty", 0, "##", "");
    add("## minus zero", -0.0, "##", "");
    add("## 7", 7, "##", "7");
    add("## 99.5", 99.5, "##", "100");
    add("###0.0 60.5", 60.5, "###0.0", "60.5");
    add("###0.0 zero", 0, "###0.0", "0.0");
    add("###0.0 12345.67", 12345.67, "###0.0", "12345.7");
    // The percent sign multiplies by 100. The first decimal is always shown and the second only
    // when it is not zero: 0.5 gives "50.0%" and 2/3 gives "66.67%".
    add("#0.0#% 0.5", 0.5, "#0.0#%", "50.0%");
    add("#0.0#% 2/3", 2.0 / 3, "#0.0#%", "66.67%");
    add("#0.0#% 1", 1, "#0.0#%", "100.0%");
    add("#0.0#% 0.123", 0.123, "#0.0#%", "12.3%");
    add("#0.0#% 0.12345", 0.12345, "#0.0#%", "12.35%");
    add("#0.0#% 1/3", 1.0 / 3, "#0.0#%", "33.33%");
    add("#0.0#% 1/7", 1.0 / 7, "#0.0#%", "14.29%");
    add("#0.0#% 7/8", 7.0 / 8, "#0.0#%", "87.5%");
    add("#0.0#% 0.1", 0.1, "#0.0#%", "10.0%");
    add("#0.0#% 0.285", 0.285, "#0.0#%", "28.5%");
    add("#0.0#% 0.57", 0.57, "#0.0#%", "57.0%");
    add("#0.0#% zero", 0, "#0.0#%", "0.0%");
    add("#0.0#% 0.001", 0.001, "#0.0#%", "0.1%");
    // This is 0.005 percent, which rounds up to 0.01; the next row's 0.004 percent rounds to zero
    // and drops the second decimal.
    add("#0.0#% 0.00005", 0.00005, "#0.0#%", "0.01%");
    add("#0.0#% 0.00004", 0.00004, "#0.0#%", "0.0%");
    // 99.995 percent carries through to 100.00, after which the optional last zero is dropped.
    add("#0.0#% 0.99995 carries", 0.99995, "#0.0#%", "100.0%");
    add("#0.0#% -0.5", -0.5, "#0.0#%", "-50.0%");
    add("#0.0#% -0.00001", -0.00001, "#0.0#%", "0.0%");
    add("00 5", 5, "00", "05");
    add("00 123", 123, "00", "123");
    add("00 zero", 0, "00", "00");
    add("00 7.5", 7.5, "00", "08");
    // The minus sign does not count toward the two padded digits.
    add("00 -5", -5, "00", "-05");
    add("00 -0.4", -0.4, "00", "00");
    add("#00 5", 5, "#00", "05");
    add("#00 123", 123, "#00", "123");
    add("#00 zero", 0, "#00", "00");
    add("#00 45", 45, "#00", "45");
}

void TstNumberFormat::format_number() {
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    // The global qualifier is needed because this member function has the same name and would hide
    // the one under test.
    QCOMPARE(::format_number(value, format), expected);
}

void TstNumberFormat::format_number_rejects_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Values that are not finite ignore the format altogether, so the percent row gets no percent
    // sign.
    add("NaN", std::nan(""), "#0.0", "NaN");
    add("inf", HUGE_VAL, "#0.00", "inf");
    add("-inf percent", -HUGE_VAL, "#0.0#%", "-inf");
    add("empty format", 1234.5, "", "1234.5");
    // Unsupported formats are not applied in part: the number comes back in its plain form,
    // without grouping, fixed decimals or scaling by 100.
    add("thousands separator", 1234.5, "#,##0.00", "1234.5");
    add("letters", 2.5, "abc", "2.5");
    add("two points", 2.5, "0.0.0", "2.5");
    add("percent first", 0.5, "%0", "0.5");
    add("two percents", 0.5, "0%%", "0.5");
    add("percent alone", 0.5, "%", "0.5");
    add("point alone", 0.5, ".", "0.5");
    add("exponent format", 1234.5, "0.00E+00", "1234.5");
    add("named format", 0.5, "Percent", "0.5");
}

void TstNumberFormat::format_number_rejects() {
    QFETCH(double, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(::format_number(value, format), expected);
}

// Every value of three decimals rounds to two exactly as on paper (binary
// doubles would turn 2.345 into 2.34 and 1.005 into 1.00).
void TstNumberFormat::two_decimals_round_like_by_hand() {
    for (long long n = -200000; n <= 200000; ++n) {
        // Each value comes from a single division, giving the double nearest to the decimal.
        // Adding up steps of 0.001 would let errors build up and spoil exact halves.
        const double v = double(n) / 1000;
        const QString expected = by_hand(n, 3, 2);
        QCOMPARE(::format_number(v, QStringLiteral("0.00")), expected);
        QCOMPARE(::format_number(v, QStringLiteral("#0.00")), expected);
    }
}

void TstNumberFormat::one_decimal_rounds_like_by_hand() {
    for (long long n = -200000; n <= 200000; ++n) {
        // Covers -2000.00 to 2000.00 in hundredths. For n = 245 the reference computes (245 + 5) /
        // 10 = 25, so 2.45 must print as "2.5".
        const double v = double(n) / 100;
        QCOMPARE(::format_number(v, QStringLiteral("#0.0")), by_hand(n, 2, 1));
    }
}

// Rates are counts over the class size; "#0.0#%" of k/n for every class of up
// to 200 examinees, compared with the rounding of the exact fraction.
void TstNumberFormat::percent_rounds_like_by_hand() {
    for (int n = 1; n <= 200; ++n) {
        // k runs from 0 to n inclusive, so 0.0% and 100.0% are tested for each class size.
        for (int k = 0; k <= n; ++k) {
            // 10000 k / n rounded half away to a whole number of hundredths.
            const long long hundredths = (20000LL * k + n) / (2LL * n);
            // For 1 of 7 the line above gives 20007 / 14 = 1429, shown as "14.29". For 1 of 32 the
            // exact half 312.5 becomes 313, shown as "3.13".
            QString expected = QString::number(hundredths / 100) + u'.' +
                               QStringLiteral("%1").arg(hundredths % 100, 2, 10, QChar(u'0'));
            // One zero at most is removed, since the format always keeps its first decimal:
            // "12.50" becomes "12.5" and "100.00" becomes "100.0".
            if (expected.endsWith(u'0'))
                expected.chop(1);
            expected += u'%';
            QCOMPARE(::format_number(double(k) / n, QStringLiteral("#0.0#%")), expected);
        }
    }
}

// This main runs without a GUI application, which is enough for tests that only handle numbers and
// text.
QTEST_GUILESS_MAIN(TstNumberFormat)
#include "tst_number_format.moc"
