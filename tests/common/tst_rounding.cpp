/*
 * Checks rounding to whole numbers with halves going to the even neighbour, first on a table of
 * chosen values and then against std::nearbyint on a large set. The floating-point rounding mode
 * is state shared by the whole thread, so the tests that change it hold a guard object that
 * restores it when the slot ends. The results must not depend on that mode.
 */
#include "common/rounding.h"

#include "exact_double.h"

#include <QRandomGenerator>
#include <QTest>

#include <cfenv>
#include <cmath>

// round_half_even: to a whole number, halves to the even neighbour.
namespace {

// Sets a rounding mode for a scope and puts the old one back, also when a
// check fails and returns early.
class RoundingModeGuard {
  public:
    // m_saved is filled before the body runs, so it holds the mode from before the change.
    // fesetround returns 0 when it succeeds.
    explicit RoundingModeGuard(int mode) : m_saved(std::fegetround()) {
        m_ok = std::fesetround(mode) == 0;
    }
    ~RoundingModeGuard() { std::fesetround(m_saved); }
    bool ok() const { return m_ok; }

  private:
    int m_saved;
    bool m_ok = false;
};

} // namespace

class TstRounding : public QObject {
    Q_OBJECT

  private slots:
    void round_half_even_data();
    void round_half_even();
    void round_half_even_not_finite_data();
    void round_half_even_not_finite();
    void independent_of_rounding_mode_data();
    void independent_of_rounding_mode();
    void running_full_mark_sum();
    void agrees_with_nearbyint();
};

void TstRounding::round_half_even_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("60.5") << 60.5 << 60.0;
    QTest::newRow("61.5") << 61.5 << 62.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.4999") << 2.4999 << 2.0;
    // The next double above 2.5. It is no longer a half, so it goes up to 3 and not to the even 2.
    QTest::newRow("2.5000000000000004") << 2.5000000000000004 << 3.0;
    // The largest double below 0.5. Adding 0.5 and taking the floor would give 1, because the sum
    // itself rounds up to 1.0.
    QTest::newRow("0.49999999999999994") << 0.49999999999999994 << 0.0;
    QTest::newRow("2.6") << 2.6 << 3.0;
    QTest::newRow("-2.6") << -2.6 << -3.0;
    QTest::newRow("7") << 7.0 << 7.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("minus zero") << -0.0 << -0.0;
    // The sign survives when a negative value rounds to zero.
    QTest::newRow("-0.5 gives minus zero") << -0.5 << -0.0;
    QTest::newRow("-0.4 gives minus zero") << -0.4 << -0.0;
    QTest::newRow("tiny") << 1e-300 << 0.0;
    QTest::newRow("32767.5") << 32767.5 << 32768.0;
    // Just below 2^52 doubles are 0.5 apart, so this is a true half. It lies between ...495 and
    // ...496 and goes to the even one.
    QTest::newRow("2^52 - 0.5") << 4503599627370495.5 << 4503599627370496.0;
    QTest::newRow("2^52 - 1.5") << 4503599627370494.5 << 4503599627370494.0;
    // From 2^52 on a double has no fraction, so the value must come back as it is.
    QTest::newRow("2^52 + 1") << 4503599627370497.0 << 4503599627370497.0;
    QTest::newRow("1e300") << 1e300 << 1e300;
    QTest::newRow("-1e300") << -1e300 << -1e300;
}

void TstRounding::round_half_even() {
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE_EXACT(::round_half_even(value), expected);
}

void TstRounding::round_half_even_not_finite_data() {
    QTest::addColumn<double>("value");

    QTest::newRow("NaN") << std::nan("");
    QTest::newRow("inf") << HUGE_VAL;
    QTest::newRow("-inf") << -HUGE_VAL;
}

void TstRounding::round_half_even_not_finite() {
    QFETCH(double, value);
    QCOMPARE_EXACT(::round_half_even(value), value);
}

void TstRounding::independent_of_rounding_mode_data() {
    QTest::addColumn<int>("mode");

    QTest::newRow("upward") << FE_UPWARD;
    QTest::newRow("downward") << FE_DOWNWARD;
    QTest::newRow("toward zero") << FE_TOWARDZERO;
    QTest::newRow("to nearest") << FE_TONEAREST;
}

void TstRounding::independent_of_rounding_mode() {
    QFETCH(int, mode);
    const double values[] = {2.5, 3.5,    -2.5, -3.5, 60.5, 0.5,
                             1.5, 2.4999, -0.4, 2.6,  -2.6, 4503599627370495.5};
    // Goes with values by position, twelve entries each. The loop counts by values, so a new entry
    // is needed in both.
    const double expected[] = {2, 4, -2, -4, 60, 0, 2, 2, -0.0, 3, -3, 4503599627370496.0};
    const RoundingModeGuard guard(mode);
    QVERIFY(guard.ok());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        // volatile makes the compiler load the value at run time. Otherwise it could work out the
        // result while compiling, where the mode set above has no effect.
        volatile double v = values[i];
        QCOMPARE_EXACT(::round_half_even(v), expected[i]);
    }
}

// Full marks 2.5 and 2.5 give a running total of 2 and then 4.
void TstRounding::running_full_mark_sum() {
    double total = 0;
    // The rounded total is carried on: 0 + 2.5 gives 2, then 2 + 2.5 = 4.5 gives 4. Rounding only
    // at the end would give 5.
    total = ::round_half_even(total + 2.5);
    QCOMPARE_EXACT(total, 2.0);
    total = ::round_half_even(total + 2.5);
    QCOMPARE_EXACT(total, 4.0);
}

void TstRounding::agrees_with_nearbyint() {
    // nearbyint follows the current mode, and only "to nearest" sends halves to the even side.
    const RoundingModeGuard guard(FE_TONEAREST);
    QVERIFY(guard.ok());
    // Quarters are exact in binary, so true halves occur: k = 2 is 0.5 and k = 6 is 1.5.
    for (int k = -100000; k <= 100000; ++k) {
        const double v = k / 4.0;
        QCOMPARE_EXACT(::round_half_even(v), std::nearbyint(v));
    }
    // A fixed seed, so a value that fails comes up again in the next run.
    QRandomGenerator random(20261222);
    for (int i = 0; i < 200000; ++i) {
        // A fraction from -0.5 up to 0.5 is scaled by 2^0 to 2^59. Sizes thus reach 2^58, past the
        // point where doubles lose their fraction.
        const double v = (random.generateDouble() - 0.5) * std::ldexp(1.0, int(random.bounded(60)));
        QCOMPARE_EXACT(::round_half_even(v), std::nearbyint(v));
    }
}

QTEST_GUILESS_MAIN(TstRounding)
#include "tst_rounding.moc"
