/*
 * Pins the exact text that four number formatters return, one table of rows per formatter. Qt Test
 * runs each slot once per row of the slot whose name adds "_data", and QFETCH picks the columns up
 * by name and type, so a renamed or retyped column has to change in both places. The expected
 * strings fix where plain digits give way to an exponent, how many digits survive and what happens
 * to the sign. The last test has no table: it walks a range of hundredths and parses each text
 * back.
 */
#include "common/number_text.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <limits>

// general_text (CStr), general_text_single, signed_text (Str) and chart_text.
class TstNumberText : public QObject {
    Q_OBJECT

  private slots:
    void general_text_data();
    void general_text();
    void general_text_not_finite_data();
    void general_text_not_finite();
    void general_text_single_data();
    void general_text_single();
    void signed_text_data();
    void signed_text();
    void chart_text_data();
    void chart_text();
    void general_text_reads_back();
};

void TstNumberText::general_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("30") << 30.0 << QStringLiteral("30");
    QTest::newRow("87.5") << 87.5 << QStringLiteral("87.5");
    QTest::newRow("0.5 keeps leading zero") << 0.5 << QStringLiteral("0.5");
    QTest::newRow("-0.5") << -0.5 << QStringLiteral("-0.5");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    // The sign of a negative zero is dropped, so the text is never "-0".
    QTest::newRow("minus zero") << -0.0 << QStringLiteral("0");
    // At most 15 significant digits are shown, and the zero before the point is not one of them:
    // 1/3 gives fifteen threes.
    QTest::newRow("1/3") << 1.0 / 3 << QStringLiteral("0.333333333333333");
    QTest::newRow("2/3") << 2.0 / 3 << QStringLiteral("0.666666666666667");
    QTest::newRow("1/7") << 1.0 / 7 << QStringLiteral("0.142857142857143");
    QTest::newRow("100/3") << 100.0 / 3 << QStringLiteral("33.3333333333333");
    QTest::newRow("2.675") << 2.675 << QStringLiteral("2.675");
    // The sum is really 0.30000000000000004. Cut to 15 digits it becomes 0.300000000000000, and
    // dropping the trailing zeros leaves "0.3".
    QTest::newRow("0.1+0.2") << 0.1 + 0.2 << QStringLiteral("0.3");
    QTest::newRow("0.1") << 0.1 << QStringLiteral("0.1");
    QTest::newRow("-2.5") << -2.5 << QStringLiteral("-2.5");
    QTest::newRow("100") << 100.0 << QStringLiteral("100");
    QTest::newRow("1234567.125") << 1234567.125 << QStringLiteral("1234567.125");
    // 1e14 has 15 digits and is still written out. One digit more, as in 1e15 below, switches to
    // the exponent form.
    QTest::newRow("1e14") << 1e14 << QStringLiteral("100000000000000");
    QTest::newRow("15 digits") << 123456789012345.0 << QStringLiteral("123456789012345");
    QTest::newRow("1e15") << 1e15 << QStringLiteral("1E+15");
    QTest::newRow("16 digits") << 1234567890123456.0 << QStringLiteral("1.23456789012346E+15");
    // The form has to be chosen after rounding. This value has 15 digits before the point, but
    // rounding to 15 digits carries it to 1000000000000000, which has 16.
    QTest::newRow("rounds up to 1E+15") << 999999999999999.6 << QStringLiteral("1E+15");
    QTest::newRow("1e20") << 1e20 << QStringLiteral("1E+20");
    QTest::newRow("1e100") << 1e100 << QStringLiteral("1E+100");
    QTest::newRow("-1.5e300") << -1.5e300 << QStringLiteral("-1.5E+300");
    // Small values stay plain down to 0.0001. From 1e-5 on the exponent form takes over, with a
    // sign and at least two exponent digits: "E-05", but "E+100".
    QTest::newRow("0.0001") << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("0.00012345") << 0.00012345 << QStringLiteral("0.00012345");
    QTest::newRow("1e-5") << 1e-5 << QStringLiteral("1E-05");
    QTest::newRow("-1e-5") << -1e-5 << QStringLiteral("-1E-05");
    QTest::newRow("9.9999e-5") << 9.9999e-5 << QStringLiteral("9.9999E-05");
    QTest::newRow("1.5e-10") << 1.5e-10 << QStringLiteral("1.5E-10");
    QTest::newRow("largest double") << DBL_MAX << QStringLiteral("1.79769313486232E+308");
    // DBL_MIN starts 2.22507385850720 at 15 digits. The final zero is dropped, so one digit fewer
    // shows than for DBL_MAX.
    QTest::newRow("smallest normal") << DBL_MIN << QStringLiteral("2.2250738585072E-308");
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << QStringLiteral("4.94065645841247E-324");
}

void TstNumberText::general_text() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the plain name finds this slot, which takes no
    // argument, and hides the function under test. The other slots named after their function do
    // the same.
    QCOMPARE(::general_text(value), expected);
}

void TstNumberText::general_text_not_finite_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("NaN") << std::nan("") << QStringLiteral("NaN");
    QTest::newRow("inf") << HUGE_VAL << QStringLiteral("inf");
    QTest::newRow("-inf") << -HUGE_VAL << QStringLiteral("-inf");
}

void TstNumberText::general_text_not_finite() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::general_text(value), expected);
}

void TstNumberText::general_text_single_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    // As a double, 87.3f is about 87.3000030517578, so 15 digits would show the float's error.
    // Seven digits give "87.3".
    QTest::newRow("87.3f") << 87.3f << QStringLiteral("87.3");
    QTest::newRow("75.5f") << 75.5f << QStringLiteral("75.5");
    QTest::newRow("0.1f") << 0.1f << QStringLiteral("0.1");
    QTest::newRow("1/3") << 1.0f / 3 << QStringLiteral("0.3333333");
    QTest::newRow("-2.5f") << -2.5f << QStringLiteral("-2.5");
    QTest::newRow("zero") << 0.0f << QStringLiteral("0");
    QTest::newRow("minus zero") << -0.0f << QStringLiteral("0");
    QTest::newRow("7 digits") << 1234567.0f << QStringLiteral("1234567");
    // The limit for floats is seven digits: 1234567 stays plain, while 1e7 has eight and takes the
    // exponent form.
    QTest::newRow("1e7") << 1e7f << QStringLiteral("1E+07");
    QTest::newRow("8 digits") << 12345678.0f << QStringLiteral("1.234568E+07");
    QTest::newRow("0.0001f") << 0.0001f << QStringLiteral("0.0001");
    QTest::newRow("1e-5f") << 1e-5f << QStringLiteral("1E-05");
    QTest::newRow("largest float") << FLT_MAX << QStringLiteral("3.402823E+38");
    QTest::newRow("NaN") << std::nanf("") << QStringLiteral("NaN");
    QTest::newRow("inf") << HUGE_VALF << QStringLiteral("inf");
}

void TstNumberText::general_text_single() {
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(::general_text_single(value), expected);
}

void TstNumberText::signed_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // A value without a minus gets a blank in the place of the sign. Negative zero counts as such
    // a value and gives " 0".
    QTest::newRow("45") << 45.0 << QStringLiteral(" 45");
    QTest::newRow("-3") << -3.0 << QStringLiteral("-3");
    QTest::newRow("zero") << 0.0 << QStringLiteral(" 0");
    QTest::newRow("minus zero") << -0.0 << QStringLiteral(" 0");
    QTest::newRow("87.5") << 87.5 << QStringLiteral(" 87.5");
    QTest::newRow("-0.5") << -0.5 << QStringLiteral("-0.5");
    QTest::newRow("1e15") << 1e15 << QStringLiteral(" 1E+15");
}

void TstNumberText::signed_text() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::signed_text(value), expected);
}

void TstNumberText::chart_text_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // The same text as signed_text gives, with one more blank at the end: 30 becomes " 30 " and
    // -2.5 becomes "-2.5 ".
    QTest::newRow("30") << 30.0 << QStringLiteral(" 30 ");
    QTest::newRow("-2.5") << -2.5 << QStringLiteral("-2.5 ");
    QTest::newRow("zero") << 0.0 << QStringLiteral(" 0 ");
    QTest::newRow("mean 76.35") << 76.35 << QStringLiteral(" 76.35 ");
}

void TstNumberText::chart_text() {
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::chart_text(value), expected);
}

// Every value with up to 15 significant digits comes back from its text.
void TstNumberText::general_text_reads_back() {
    // Covers -200.00 to 200.00 in steps of 0.01, at most five significant digits. Dividing the
    // whole n by 100.0 gives the double nearest to that decimal, which is also what parsing its
    // text gives, so == is fair here.
    for (int n = -20000; n <= 20000; ++n) {
        const double v = n / 100.0;
        const QString text = ::general_text(v);
        bool ok = false;
        // The call stands left of && so that ok has been written before it is read.
        QVERIFY2(text.toDouble(&ok) == v && ok, qPrintable(text));
        // Qt's 'g' format agrees only because no value here needs an exponent. The smallest above
        // zero is 0.01, well over the limit of 0.0001.
        QCOMPARE(text, QString::number(v, 'g', 15));
    }
}

QTEST_GUILESS_MAIN(TstNumberText)
#include "tst_number_text.moc"
