/*
 * Checks two readers of number text against each other's limits: a lenient one that takes the
 * longest number at the start of a text and gives 0 when there is none, and a strict one that says
 * whether the whole text is a number. Tables of texts drive both, with separate tables for
 * accepted, rejected and out-of-range input. The same text often appears on both sides with
 * different outcomes, so a change to one reader should be checked against the other's rows. One
 * test switches the C locale of the whole process and has to put it back, and the last one asserts
 * that the two agree on ordinary numbers.
 */
#include "common/numeric.h"

#include "exact_double.h"
#include "tests/support/required_environment.h"

#include <QTest>

#include <cfloat>
#include <clocale>

// numeric_value (classic BASIC's Val) and counts_as_numeric.
class TstNumeric : public QObject {
    Q_OBJECT

  private slots:
    void numeric_value_reads_numbers_data();
    void numeric_value_reads_numbers();
    void numeric_value_of_non_numbers_data();
    void numeric_value_of_non_numbers();
    void numeric_value_out_of_range_data();
    void numeric_value_out_of_range();
    void numeric_value_ignores_c_locale();
    void counts_as_numeric_accepts_data();
    void counts_as_numeric_accepts();
    void counts_as_numeric_rejects_data();
    void counts_as_numeric_rejects();
    void numeric_texts_read_as_their_value_data();
    void numeric_texts_read_as_their_value();
};

void TstNumeric::numeric_value_reads_numbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("whole") << QStringLiteral("30") << 30.0;
    QTest::newRow("decimal") << QStringLiteral("87.5") << 87.5;
    // Blanks are skipped wherever they stand, even between digits, so "1 2" is twelve and not one.
    QTest::newRow("blank inside 1 2") << QStringLiteral("1 2") << 12.0;
    QTest::newRow("blanks around 3 0") << QStringLiteral(" 3 0") << 30.0;
    QTest::newRow("tab lf cr ignored") << QStringLiteral("\t4\n5\r") << 45.0;
    QTest::newRow("trailing letters") << QStringLiteral("12abc") << 12.0;
    // Reading stops at the first character that can't continue the number, and what was read so
    // far is kept: "3.5.6" gives 3.5.
    QTest::newRow("second point stops") << QStringLiteral("3.5.6") << 3.5;
    QTest::newRow("minus") << QStringLiteral("-3") << -3.0;
    QTest::newRow("plus") << QStringLiteral("+3") << 3.0;
    QTest::newRow("blank after sign") << QStringLiteral("- 3") << -3.0;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("minus leading point") << QStringLiteral("-.5") << -0.5;
    QTest::newRow("trailing point") << QStringLiteral("5.") << 5.0;
    QTest::newRow("leading zeros") << QStringLiteral("00012") << 12.0;
    QTest::newRow("exponent") << QStringLiteral("1e2") << 100.0;
    QTest::newRow("exponent capital") << QStringLiteral("1E2") << 100.0;
    QTest::newRow("exponent plus") << QStringLiteral("1.5e+2") << 150.0;
    QTest::newRow("exponent minus") << QStringLiteral("1e-2") << 0.01;
    // Blanks are skipped inside the exponent too: this reads as 1e-2.
    QTest::newRow("exponent with blanks") << QStringLiteral("1 e - 2") << 0.01;
    QTest::newRow("exponent then letters") << QStringLiteral("2.5e1x") << 25.0;
    QTest::newRow("exponent after point") << QStringLiteral("5.e1") << 50.0;
    // An exponent counts only once it has a digit. Without one, the "e" and its sign are left
    // unread and the number before them stands.
    QTest::newRow("e without digits") << QStringLiteral("1e") << 1.0;
    QTest::newRow("e plus without digits") << QStringLiteral("1e+") << 1.0;
    QTest::newRow("e minus then letter") << QStringLiteral("1e-x") << 1.0;
    QTest::newRow("second exponent stops") << QStringLiteral("1e2e3") << 100.0;
    QTest::newRow("comma stops") << QStringLiteral("1,5") << 1.0;
    QTest::newRow("percent stops") << QStringLiteral("12%") << 12.0;
    QTest::newRow("d is no exponent") << QStringLiteral("1d2") << 1.0;
    // The "0" is read and the "x" stops it. The C function strtod would take this as hexadecimal
    // and give 26.
    QTest::newRow("hex is not read") << QStringLiteral("0x1A") << 0.0;
    QTest::newRow("Chinese after number") << QStringLiteral("85分") << 85.0;
    QTest::newRow("tenth exact") << QStringLiteral("0.1") << 0.1;
    QTest::newRow("1.005 exact") << QStringLiteral("1.005") << 1.005;
    QTest::newRow("2.675 exact") << QStringLiteral("2.675") << 2.675;
    // 17 digits are enough to tell this double from 0.3, its neighbour, so no digit may be dropped
    // while reading.
    QTest::newRow("17 digits") << QStringLiteral("0.30000000000000004") << 0.30000000000000004;
    QTest::newRow("30 digits") << QStringLiteral("123456789012345678901234567890")
                               << 123456789012345678901234567890.0;
    // The 1 stands in the 400th decimal place, so the digits alone mean 1e-400, which is below the
    // double range. Only together with the exponent do they give 1e-400 * 1e400 = 1, so the range
    // must be judged on the whole number.
    QTest::newRow("long zero run then exponent")
        << (QStringLiteral("0.") + QString(399, u'0') + QStringLiteral("1e400")) << 1.0;
    QTest::newRow("smallest subnormal")
        << QStringLiteral("4.9406564584124654e-324") << 4.9406564584124654e-324;
    QTest::newRow("largest double") << QStringLiteral("1.7976931348623157e308") << DBL_MAX;
    // A minus before a zero does not make a negative zero: the expected value is plain 0.0.
    QTest::newRow("minus zero is zero") << QStringLiteral("-0") << 0.0;
    QTest::newRow("minus zero point zero") << QStringLiteral("-0.0e5") << 0.0;
}

void TstNumeric::numeric_value_reads_numbers() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // Plain QCOMPARE allows doubles a relative difference of about 1e-12, which would let 0.3 pass
    // for 0.30000000000000004. Rows like that one need the exact comparison.
    QCOMPARE_EXACT(numeric_value(text), expected);
}

void TstNumeric::numeric_value_of_non_numbers_data() {
    QTest::addColumn<QString>("text");

    // A null QString reads as 0, like a text of blanks.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  \t\r\n");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("point") << QStringLiteral(".");
    QTest::newRow("minus") << QStringLiteral("-");
    QTest::newRow("plus") << QStringLiteral("+");
    QTest::newRow("minus point") << QStringLiteral("-.");
    // One sign at most is taken. The second one stands where a digit or point must be, so nothing
    // is read, not even the 3.
    QTest::newRow("double minus") << QStringLiteral("--3");
    QTest::newRow("plus minus") << QStringLiteral("+-3");
    QTest::newRow("exponent only") << QStringLiteral("e5");
    // The part before the exponent needs at least one digit, and a point alone is not enough.
    // "5.e1" above has one and gives 50.
    QTest::newRow("point exponent") << QStringLiteral(".e5");
    // Only the digits 0 to 9 of ASCII count. QChar::isDigit would accept these and the
    // Arabic-Indic ones below.
    QTest::newRow("full-width digits") << QStringLiteral("１２");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662");
    // Only the ASCII blanks of the other rows are skipped. A wide or non-breaking space stops the
    // reading before the 5 is reached.
    QTest::newRow("ideographic space first") << QStringLiteral("\u30005");
    QTest::newRow("non-breaking space first") << QStringLiteral("\u00a05");
    // strtod would accept this word and the next two as infinity and NaN; here they are letters
    // like others.
    QTest::newRow("inf") << QStringLiteral("inf");
    QTest::newRow("Infinity") << QStringLiteral("Infinity");
    QTest::newRow("nan") << QStringLiteral("nan");
    QTest::newRow("basic hex") << QStringLiteral("&H10");
    QTest::newRow("Chinese") << QStringLiteral("缺考");
    // A NUL is no blank: it stops the reading, so the 5 behind it does not count.
    QTest::newRow("NUL first") << QString(QChar(u'\0')) + QStringLiteral("5");
}

void TstNumeric::numeric_value_of_non_numbers() {
    QFETCH(QString, text);
    QCOMPARE_EXACT(numeric_value(text), 0.0);
}

void TstNumeric::numeric_value_out_of_range_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Beyond the double range Val would raise an overflow; we clamp.
    QTest::newRow("1e400") << QStringLiteral("1e400") << DBL_MAX;
    QTest::newRow("-1e400") << QStringLiteral("-1e400") << -DBL_MAX;
    // The largest double is about 1.797e308, so this is over the limit by very little and must
    // clamp just as 1e400 does.
    QTest::newRow("just above DBL_MAX") << QStringLiteral("1.8e308") << DBL_MAX;
    // The exponent itself has 20 digits, more than a 64-bit integer can hold. It has to saturate
    // while being read; a wrapped value could turn a huge number into a small one.
    QTest::newRow("huge exponent digits") << QStringLiteral("9e99999999999999999999") << DBL_MAX;
    // A 1 and 400 zeros, which is 1e400 with no exponent written: the count of digits alone can
    // overflow.
    QTest::newRow("400 digits") << (QStringLiteral("1") + QString(400, u'0')) << DBL_MAX;
    // Too small goes to 0, not to the smallest double, and a minus in front makes no difference.
    QTest::newRow("underflow") << QStringLiteral("1e-400") << 0.0;
    QTest::newRow("negative underflow") << QStringLiteral("-1e-400") << 0.0;
    // Zero times any power of ten is zero, so the huge exponent must not lead to the clamp.
    QTest::newRow("zero with huge exponent") << QStringLiteral("0e99999999999") << 0.0;
}

void TstNumeric::numeric_value_out_of_range() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE_EXACT(numeric_value(text), expected);
}

void TstNumeric::numeric_value_ignores_c_locale() {
    // Systems spell the same locale in different ways, so German is tried under two names. The
    // first one installed is enough.
    const char* locales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
    // A null name only asks for the current setting. The result is copied because later setlocale
    // calls may overwrite the string it points to.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* found = nullptr;
    for (const char* name : locales) {
        // For a locale that isn't installed this returns null and changes nothing, so the loop can
        // simply go on to the next name.
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    }
    if (!found)
        QUORVEL_SKIP_UNLESS_REQUIRED("QUORVEL_REQUIRE_DECIMAL_COMMA_LOCALE",
                                     "no locale with a decimal comma installed");
    // All three results are taken before the locale is restored and checked only afterwards. A
    // failing check returns at once and would leave the decimal comma set for the tests that
    // follow.
    const double value = numeric_value(QStringLiteral("2.5"));
    const double comma = numeric_value(QStringLiteral("2,5"));
    const bool numeric = counts_as_numeric(QStringLiteral("2.5"));
    std::setlocale(LC_NUMERIC, saved.c_str());
    QCOMPARE_EXACT(value, 2.5);
    // Under such a locale strtod would read "2,5" as 2.5. The comma must still stop the reading at
    // 2.
    QCOMPARE_EXACT(comma, 2.0);
    QVERIFY(numeric);
}

void TstNumeric::counts_as_numeric_accepts_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << QStringLiteral("5");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("decimal") << QStringLiteral("87.5");
    // Blanks are allowed at the ends only. The table of rejected texts has them inside.
    QTest::newRow("blanks around") << QStringLiteral("  5  ");
    QTest::newRow("tab cr lf around") << QStringLiteral("\t5\r\n");
    QTest::newRow("minus") << QStringLiteral("-5");
    QTest::newRow("plus") << QStringLiteral("+5");
    QTest::newRow("leading point") << QStringLiteral(".5");
    QTest::newRow("trailing point") << QStringLiteral("5.");
    QTest::newRow("minus leading point") << QStringLiteral("-.5");
    QTest::newRow("exponent") << QStringLiteral("1e5");
    QTest::newRow("exponent signed") << QStringLiteral("1.5E-3");
    QTest::newRow("exponent plus") << QStringLiteral("2e+2");
    QTest::newRow("leading zeros") << QStringLiteral("007");
    QTest::newRow("minus zero") << QStringLiteral("-0");
    // Too small is still numeric, since it reads as 0. Too large is not: "1e400" is rejected
    // below, although numeric_value gives DBL_MAX for it.
    QTest::newRow("underflow reads as 0") << QStringLiteral("1e-400");
    QTest::newRow("largest double") << QStringLiteral("1.7976931348623157e308");
}

void TstNumeric::counts_as_numeric_accepts() {
    QFETCH(QString, text);
    QVERIFY(counts_as_numeric(text));
}

void TstNumeric::counts_as_numeric_rejects_data() {
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("empty not null") << QStringLiteral("");
    QTest::newRow("blanks only") << QStringLiteral("   ");
    QTest::newRow("letters") << QStringLiteral("abc");
    QTest::newRow("point") << QStringLiteral(".");
    QTest::newRow("minus") << QStringLiteral("-");
    QTest::newRow("plus") << QStringLiteral("+");
    QTest::newRow("e without digits") << QStringLiteral("1e");
    QTest::newRow("e plus without digits") << QStringLiteral("1e+");
    QTest::newRow("exponent only") << QStringLiteral("e5");
    // numeric_value reads this as 12, and "- 5" in the same way as -5. Here a blank between the
    // characters of a number makes the text no number.
    QTest::newRow("inner blank") << QStringLiteral("1 2");
    QTest::newRow("blank after sign") << QStringLiteral("- 5");
    QTest::newRow("thousands separator") << QStringLiteral("1,000");
    QTest::newRow("decimal comma") << QStringLiteral("2,5");
    QTest::newRow("two points") << QStringLiteral("1.2.3");
    // The whole text has to be used up. numeric_value is content with the 12.
    QTest::newRow("trailing letters") << QStringLiteral("12abc");
    QTest::newRow("double minus") << QStringLiteral("--3");
    QTest::newRow("trailing sign") << QStringLiteral("5-");
    QTest::newRow("fractional exponent") << QStringLiteral("1e5.5");
    QTest::newRow("currency") << QStringLiteral("$5");
    QTest::newRow("parentheses") << QStringLiteral("(5)");
    QTest::newRow("percent") << QStringLiteral("50%");
    QTest::newRow("hex") << QStringLiteral("0x10");
    QTest::newRow("basic hex") << QStringLiteral("&H10");
    QTest::newRow("inf") << QStringLiteral("inf");
    QTest::newRow("nan") << QStringLiteral("nan");
    QTest::newRow("full-width digit") << QStringLiteral("５");
    QTest::newRow("ideographic space around") << QStringLiteral("\u30005\u3000");
    QTest::newRow("Chinese unit") << QStringLiteral("85分");
    QTest::newRow("overflow") << QStringLiteral("1e400");
    QTest::newRow("negative overflow") << QStringLiteral("-1e400");
    // The text is two characters long. A reader working on a C string would end at the NUL, see
    // only "5" and accept it.
    QTest::newRow("NUL inside") << QStringLiteral("5") + QChar(u'\0');
}

void TstNumeric::counts_as_numeric_rejects() {
    QFETCH(QString, text);
    QVERIFY(!counts_as_numeric(text));
}

void TstNumeric::numeric_texts_read_as_their_value_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Blanks at the ends are the one thing these rows add to bare numbers: both readers must skip
    // them alike.
    QTest::newRow("score") << QStringLiteral(" 87.5 ") << 87.5;
    QTest::newRow("full mark") << QStringLiteral("\t10\n") << 10.0;
    QTest::newRow("negative") << QStringLiteral("-2") << -2.0;
    QTest::newRow("exponent") << QStringLiteral("2.5e1") << 25.0;
}

// A text that counts as numeric reads as the number it shows.
void TstNumeric::numeric_texts_read_as_their_value() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    // This comes first because numeric_value never reports a failure: its 0 may mean a zero or no
    // number at all. Only the strict check tells the two apart.
    QVERIFY(counts_as_numeric(text));
    QCOMPARE_EXACT(numeric_value(text), expected);
}

QTEST_GUILESS_MAIN(TstNumeric)
#include "tst_numeric.moc"
