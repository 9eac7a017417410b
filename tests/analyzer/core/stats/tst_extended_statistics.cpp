/*
 * Checks compute_extended_statistics() against figures worked out in R, first on reference classes
 * read from a text fixture and then on small classes written into the tests. Rows of scores go
 * through record_of(), which builds the columns, totals and sums that ClassRecord::input() hands
 * over. The figures that come back are compared within a tolerance, with NaN on the expected side
 * meaning that a figure must be unset. Further tests cover the discrimination bands and the flags,
 * scores so large that their powers overflow, and arrays whose sizes disagree.
 */
#include "analyzer/core/stats/extended_labels.h"
#include "analyzer/core/stats/extended_statistics.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <QTest>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace quorvel;

namespace {

// NaN never compares equal to itself, so expected values have to be tested with std::isnan() and
// not with ==.
constexpr double unset = std::numeric_limits<double>::quiet_NaN();
// An absolute margin, suited to figures of ordinary size; it says nothing useful about values as
// large as 1e150.
constexpr double tolerance = 1e-9;

using Rows = QList<QList<double>>; // one row of question scores per student

// A class as the exam record holds it: columns per question with slot 0
// unused, totals summed in question order, and the question sums.
struct ClassRecord {
    // Indexed as scores[k][i], with question k from 0 and student i from 1.
    std::vector<std::vector<double>> scores;
    std::vector<double> totals;
    std::vector<double> question_sum;
    std::vector<OptionalNumber> discrimination;
    double mean_total = 0;
    int students = 0;

    // The values are matched by position. The totals and the question sums have the same type, so
    // a swap of the two could pass the compiler unnoticed.
    ExtendedInput input() const {
        return {scores, totals, question_sum, mean_total, discrimination, students};
    }
};

// Turns rows per student into columns per question and adds up both sums in the same pass. The
// rows {1, 2} and {2, 2} give totals 3 and 4, question sums 3 and 4 and a mean total of 3.5.
ClassRecord record_of(const Rows& rows, const QList<double>& discrimination = {}) {
    ClassRecord record;
    record.students = int(rows.size());
    // The first row sets the number of questions, so each later row needs at least as many scores;
    // the loop below indexes them without a check.
    const std::size_t questions = rows.isEmpty() ? 0 : std::size_t(rows.front().size());
    record.scores.assign(questions, std::vector<double>(std::size_t(record.students) + 1, 0.0));
    record.totals.assign(std::size_t(record.students) + 1, 0.0);
    record.question_sum.assign(questions, 0.0);
    for (int i = 1; i <= record.students; ++i) {
        for (std::size_t k = 0; k < questions; ++k) {
            const double score = rows[i - 1][qsizetype(k)];
            record.scores[k][std::size_t(i)] = score;
            record.totals[std::size_t(i)] += score;
            record.question_sum[k] += score;
        }
    }
    double grand_sum = 0;
    for (double sum : record.question_sum)
        grand_sum += sum;
    // An empty class gets a mean of 0, since dividing by its size would give NaN.
    record.mean_total = record.students > 0 ? grand_sum / record.students : 0;
    record.discrimination.assign(questions, OptionalNumber());
    // The list may be shorter or longer than the number of questions: questions without an entry
    // stay unset and surplus entries are ignored.
    for (qsizetype k = 0; k < discrimination.size() && std::size_t(k) < questions; ++k) {
        if (!std::isnan(discrimination[k]))
            record.discrimination[std::size_t(k)] = discrimination[k];
    }
    return record;
}

// 17 significant digits are enough to tell any two different doubles apart, so a failure message
// shows even a difference in the last bit.
QString shown(const std::optional<double>& value) {
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("unset");
}

// NaN in `expected` stands for unset.
bool agrees(const std::optional<double>& actual, double expected) {
    if (std::isnan(expected))
        return !actual;
    // An actual value that is set but infinite or NaN fails here, so a figure that cannot be
    // computed has to come back unset.
    return actual && std::isfinite(*actual) && std::abs(*actual - expected) <= tolerance;
}

// A failed QVERIFY2 returns from this helper only, not from the calling test. The test therefore
// goes on to its other figures, and one run can report several mismatches.
void compare_figure(const char* name, const std::optional<double>& actual, double expected) {
    QVERIFY2(
        agrees(actual, expected),
        qPrintable(QStringLiteral("%1: %2, expected %3")
                       .arg(QLatin1String(name), shown(actual),
                            shown(std::isnan(expected) ? std::nullopt : std::optional(expected)))));
}

void compare_figures(const char* name, const std::vector<std::optional<double>>& actual,
                     const QList<double>& expected) {
    // Comes before the loop because a failed QCOMPARE leaves the function; the loop indexes the
    // actual values by the expected size.
    QCOMPARE(qsizetype(actual.size()), expected.size());
    for (qsizetype k = 0; k < expected.size(); ++k) {
        compare_figure(qPrintable(QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(k)),
                       actual[std::size_t(k)], expected[k]);
    }
}

// Gives one list of keys per question and keeps the order of the flags, so a comparison with the
// result also fixes that order.
QList<QStringList> flag_keys(const ExtendedStatistics& figures) {
    QList<QStringList> out;
    for (const std::vector<ItemFlag>& flags : figures.flags) {
        QStringList keys;
        // The length is passed along with the pointer, so the key's text need not end in a zero
        // byte.
        for (ItemFlag flag : flags)
            keys << QString::fromLatin1(flag_key(flag).data(), qsizetype(flag_key(flag).size()));
        out << keys;
    }
    return out;
}

// A reference class written by scripts/make-extended-fixtures.R.
struct ReferenceClass {
    // The single figures start out unset, so one that the fixture does not mention is expected to
    // be unset. A per-question list that is missing stays empty and fails the size check instead.
    QString name;
    Rows rows;
    QList<double> item_total_correlation;
    QList<double> item_rest_correlation;
    double alpha = unset;
    QList<double> alpha_if_deleted;
    double sd_total = unset;
    double skewness_g1 = unset;
    double kurtosis_g2 = unset;
};

// The text NA, as R writes a missing value, becomes the unset marker.
QList<double> numbers_of(const QStringList& fields) {
    QList<double> out;
    for (const QString& field : fields)
        out << (field == QLatin1String("NA") ? unset : field.toDouble());
    return out;
}

// Reads blocks that open with a line of four fields: the word class, a name, the number of
// students and one field that is not used. Then come one line of scores per student and lines made
// of a key and its numbers, up to a line reading end. Lines between blocks are skipped.
QList<ReferenceClass> read_reference_classes() {
    QFile file(QStringLiteral(QUORVEL_SOURCE_DIR
                              "/tests/analyzer/core/stats/fixtures/extended_reference.txt"));
    // A fixture that cannot be opened gives an empty list, which agrees_with_r_data() turns into a
    // failure by asking for at least four classes.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream in(&file);
    QList<ReferenceClass> classes;
    while (!in.atEnd()) {
        const QStringList head = in.readLine().split(u' ', Qt::SkipEmptyParts);
        if (head.size() != 4 || head[0] != QLatin1String("class"))
            continue;
        ReferenceClass reference;
        reference.name = head[1];
        const int students = head[2].toInt();
        // Takes exactly as many lines as the header promises. A wrong number there would make
        // score lines pass for keys, or key lines for scores.
        for (int i = 0; i < students; ++i)
            reference.rows << numbers_of(in.readLine().split(u' ', Qt::SkipEmptyParts));
        // At the end of the file readLine() returns a null string, which stops the loop even when
        // the closing end line is absent.
        for (QString line = in.readLine(); !line.isNull() && line != QLatin1String("end");
             line = in.readLine()) {
            QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            // Needs at least one field, so a block must hold no blank line between its scores and
            // its end line.
            const QString key = fields.takeFirst();
            const QList<double> values = numbers_of(fields);
            if (key == QLatin1String("item_total_correlation"))
                reference.item_total_correlation = values;
            else if (key == QLatin1String("item_rest_correlation"))
                reference.item_rest_correlation = values;
            else if (key == QLatin1String("alpha"))
                reference.alpha = values.value(0, unset);
            else if (key == QLatin1String("alpha_if_deleted"))
                reference.alpha_if_deleted = values;
            else if (key == QLatin1String("sd_total"))
                reference.sd_total = values.value(0, unset);
            else if (key == QLatin1String("skewness_g1"))
                reference.skewness_g1 = values.value(0, unset);
            else if (key == QLatin1String("kurtosis_g2"))
                reference.kurtosis_g2 = values.value(0, unset);
        }
        classes << reference;
    }
    return classes;
}

} // namespace

// The macro specialises a Qt template and so has to stand outside the unnamed namespace. It lets a
// table column carry whole classes of scores.
Q_DECLARE_METATYPE(Rows)

class TestExtendedStatistics : public QObject {
    Q_OBJECT
  private slots:
    void agrees_with_r_data();
    void agrees_with_r();
    void worked_classes_data();
    void worked_classes();
    void bands_and_flags_from_discrimination_data();
    void bands_and_flags_from_discrimination();
    void scores_near_the_double_range_give_no_infinity();
    void arrays_that_do_not_fit_leave_everything_unset();
};

// psych::alpha (raw_alpha, r.drop, alpha.drop), cor, sd and e1071's type 2
// skewness and kurtosis on psych's bfi agreeableness items and on generated
// classes.
void TestExtendedStatistics::agrees_with_r_data() {
    // A row carries only a position in the fixture. The test reads the file again and relies on
    // finding the classes in the same order.
    QTest::addColumn<int>("index");
    const QList<ReferenceClass> classes = read_reference_classes();
    // Without this check a missing or emptied fixture would leave the table with no reference
    // classes to compare.
    QVERIFY(classes.size() >= 4);
    for (qsizetype c = 0; c < classes.size(); ++c)
        QTest::newRow(qPrintable(classes[c].name)) << int(c);
}

void TestExtendedStatistics::agrees_with_r() {
    QFETCH(int, index);
    const ReferenceClass reference = read_reference_classes()[index];
    // No discrimination values are passed, so they are all unset; this test does not look at bands
    // or flags.
    const ClassRecord record = record_of(reference.rows);
    const ExtendedStatistics figures = compute_extended_statistics(record.input());
    compare_figures("item_total_correlation", figures.item_total_correlation,
                    reference.item_total_correlation);
    compare_figures("item_rest_correlation", figures.item_rest_correlation,
                    reference.item_rest_correlation);
    compare_figure("alpha", figures.alpha, reference.alpha);
    compare_figures("alpha_if_deleted", figures.alpha_if_deleted, reference.alpha_if_deleted);
    compare_figure("sd_total", figures.sd_total, reference.sd_total);
    compare_figure("skewness_g1", figures.skewness_g1, reference.skewness_g1);
    compare_figure("kurtosis_g2", figures.kurtosis_g2, reference.kurtosis_g2);
    // The standard error is derived here from the reference figures as sd * sqrt(1 - alpha).
    // Outside 0 to 1 it is expected to be unset, and an unset alpha ends there too, because NaN
    // fails both comparisons.
    const double sem = reference.alpha >= 0 && reference.alpha <= 1
                           ? reference.sd_total * std::sqrt(1 - reference.alpha)
                           : unset;
    compare_figure("sem", figures.sem, sem);
}

// Small classes worked through in R, chosen for every way a figure is unset.
void TestExtendedStatistics::worked_classes_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<double>>("item_total");
    QTest::addColumn<QList<double>>("item_rest");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<QList<double>>("alpha_if_deleted");
    QTest::addColumn<double>("sd_total");
    QTest::addColumn<double>("sem");
    QTest::addColumn<double>("skewness");
    QTest::addColumn<double>("kurtosis");
    QTest::addColumn<QList<QStringList>>("flags");
    const QString negative = QStringLiteral("negative_item_rest");
    const QString rises = QStringLiteral("alpha_rises_if_deleted");

    // With one student the divisor N - 1 is 0. The flags still hold one empty list for each of the
    // three questions.
    QTest::newRow("one student: nothing has a spread")
        << Rows{{3, 4, 5}} << QList<double>{unset, unset, unset}
        << QList<double>{unset, unset, unset} << unset << QList<double>{unset, unset, unset}
        << unset << unset << unset << unset << QList<QStringList>(3);
    // A question all students score alike has no correlation; skewness needs
    // three students and kurtosis four.
    QTest::newRow("two students, a question all score alike")
        << Rows{{1, 2, 3}, {2, 2, 5}} << QList<double>{1, unset, 1} << QList<double>{1, unset, 1}
        << 0.66666666666666663 << QList<double>{0, 0.88888888888888884, 0} << 2.1213203435596424
        << 1.2247448713915892 << unset << unset << QList<QStringList>{{}, {rises}, {}};
    // The question variances 2.3333, 0.3333 and 1.3333 add up to 4 and the totals 6, 9 and 10 have
    // variance 4.3333, so alpha is 1.5 * (1 - 4 / 4.3333) = 0.1154. Question 2 runs against the
    // rest, and leaving it out lifts alpha to 0.8421, so it gets both flags, in that order.
    QTest::newRow("three students: skewness but no kurtosis")
        << Rows{{1, 2, 3}, {2, 2, 5}, {4, 1, 5}}
        << QList<double>{0.89104211121363053, -0.6933752452815366, 0.97072534339415117}
        << QList<double>{0.32732683535398854, -0.80295506854696641, 0.86602540378443871}
        << 0.11538461538461531
        << QList<double>{-1.333333333333333, 0.84210526315789469, -3.3333333333333339}
        << 2.0816659994661326 << 1.9578900207451218 << -1.2933427807333984 << unset
        << QList<QStringList>{{}, {negative, rises}, {}};
    // With one question the rest of every total is 0, and there is no alpha.
    QTest::newRow("one question") << Rows{{1}, {2}, {4}, {5}} << QList<double>{1}
                                  << QList<double>{unset} << unset << QList<double>{unset}
                                  << 1.8257418583505538 << unset << 0.0 << -3.2999999999999989
                                  << QList<QStringList>{{}};
    // The rest of each question is simply the other one, so both item-rest correlations are the
    // same number. Leaving one out leaves a single question, which has no alpha.
    QTest::newRow("two questions: alpha but none without a question")
        << Rows{{1, 2}, {2, 2}, {4, 3}, {5, 5}, {3, 1}}
        << QList<double>{0.93299620991236798, 0.92694092942442741}
        << QList<double>{0.72980044919976172, 0.72980044919976172} << 0.84337349397590367
        << QList<double>{unset, unset} << 2.8809720581775866 << 1.1401754250991378
        << 1.0831350893714553 << -0.062418348091160425 << QList<QStringList>{{}, {}};
    // Every total is 10, so the variance that alpha divides by is 0. The standard deviation is
    // still set, to 0, and each rest is 10 minus the score, hence the correlation of exactly -1.
    QTest::newRow("all totals equal")
        << Rows{{0, 10}, {4, 6}, {7, 3}, {10, 0}} << QList<double>{unset, unset}
        << QList<double>{-1, -1} << unset << QList<double>{unset, unset} << 0.0 << unset << unset
        << unset << QList<QStringList>{{negative}, {negative}};
    // The question variances sum to 8.25 and the totals have variance 0.9167, a ratio of 9, so
    // alpha is 2 * (1 - 9) = -16. The square root of 1 - alpha would exist, yet the standard error
    // is expected to be unset.
    QTest::newRow("negative alpha: no standard error")
        << Rows{{0, 5}, {2, 4}, {4, 1}, {5, 2}}
        << QList<double>{0.58880150398414466, -0.19069251784911845}
        << QList<double>{-0.90572566655188003, -0.90572566655188003} << -16.0
        << QList<double>{unset, unset} << 0.9574271077563381 << unset << 0.8545630383279712
        << -1.2892561983471085 << QList<QStringList>{{negative}, {negative}};
    // The variances sum to 5 against 8.3333 for the totals, so alpha is 1.5 * 0.4 = 0.6. Without
    // the constant question the sums stay the same but the factor becomes 2, which gives 0.8 and
    // raises the flag.
    QTest::newRow("a question all score alike among three")
        << Rows{{1, 3, 2}, {2, 3, 4}, {4, 3, 3}, {5, 3, 5}}
        << QList<double>{0.94868329805051377, unset, 0.89442719099991597}
        << QList<double>{0.70710678118654757, unset, 0.70710678118654757} << 0.60000000000000009
        << QList<double>{0, 0.80000000000000004, 0} << 2.8867513459481291 << 1.8257418583505536
        << 0.0 << 0.91199999999999948 << QList<QStringList>{{}, {rises}, {}};
    // Questions 2 and 3 add up to the same for everyone: question 1's rest
    // has no spread.
    QTest::newRow("a rest all alike")
        << Rows{{1, 3, 2}, {2, 4, 1}, {4, 0, 5}, {5, 2, 3}}
        << QList<double>{1, -0.64142698058981851, 0.64142698058981851}
        << QList<double>{unset, -0.89921891515645136, -0.35783002674779552} << -2.6249999999999991
        << QList<double>{unset, 0.78048780487804881, -3.5555555555555554} << 1.8257418583505538
        << unset << 0.0 << -3.2999999999999989
        << QList<QStringList>{{}, {negative, rises}, {negative}};
}

void TestExtendedStatistics::worked_classes() {
    QFETCH(Rows, rows);
    QFETCH(QList<double>, item_total);
    QFETCH(QList<double>, item_rest);
    QFETCH(double, alpha);
    QFETCH(QList<double>, alpha_if_deleted);
    QFETCH(double, sd_total);
    QFETCH(double, sem);
    QFETCH(double, skewness);
    QFETCH(double, kurtosis);
    QFETCH(QList<QStringList>, flags);
    // Discrimination is left unset here, so low_discrimination cannot appear among the expected
    // flags; the band test covers it.
    const ClassRecord record = record_of(rows);
    const ExtendedStatistics figures = compute_extended_statistics(record.input());
    compare_figures("item_total_correlation", figures.item_total_correlation, item_total);
    compare_figures("item_rest_correlation", figures.item_rest_correlation, item_rest);
    compare_figure("alpha", figures.alpha, alpha);
    compare_figures("alpha_if_deleted", figures.alpha_if_deleted, alpha_if_deleted);
    compare_figure("sd_total", figures.sd_total, sd_total);
    compare_figure("sem", figures.sem, sem);
    compare_figure("skewness_g1", figures.skewness_g1, skewness);
    compare_figure("kurtosis_g2", figures.kurtosis_g2, kurtosis);
    QCOMPARE(flag_keys(figures), flags);
}

// The bands' lower edges belong to the band; an unset discrimination has no
// band and raises no flag.
void TestExtendedStatistics::bands_and_flags_from_discrimination_data() {
    QTest::addColumn<double>("discrimination");
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("low");
    QTest::newRow("0.40") << 0.40 << QStringLiteral("优秀") << false;
    QTest::newRow("0.95") << 0.95 << QStringLiteral("优秀") << false;
    // nextafter() gives the largest double below 0.40, so the smallest possible step already has
    // to change the band.
    QTest::newRow("just below 0.40")
        << std::nextafter(0.40, 0.0) << QStringLiteral("良好") << false;
    QTest::newRow("0.30") << 0.30 << QStringLiteral("良好") << false;
    QTest::newRow("0.20") << 0.20 << QStringLiteral("尚可") << false;
    // The low flag starts at the same edge as the lowest band, so both must switch together on
    // this one step.
    QTest::newRow("just below 0.20") << std::nextafter(0.20, 0.0) << QStringLiteral("差") << true;
    QTest::newRow("0") << 0.0 << QStringLiteral("差") << true;
    QTest::newRow("negative") << -0.35 << QStringLiteral("差") << true;
    QTest::newRow("unset") << unset << QString() << false;
}

void TestExtendedStatistics::bands_and_flags_from_discrimination() {
    QFETCH(double, discrimination);
    QFETCH(QString, band);
    QFETCH(bool, low);
    // A class whose question raises no other flag.
    const ClassRecord record =
        record_of(Rows{{1, 1}, {2, 3}, {4, 4}, {5, 4}}, QList<double>{discrimination, 0.5});
    const ExtendedStatistics figures = compute_extended_statistics(record.input());
    const std::optional<DiscriminationBand>& actual = figures.discrimination_band[0];
    QCOMPARE(actual ? band_name(*actual) : QString(), band);
    // Looks at question 1 alone, the one that takes the discrimination from the table; question 2
    // has a fixed 0.5.
    QCOMPARE(flag_keys(figures)[0],
             low ? QStringList{QStringLiteral("low_discrimination")} : QStringList{});
    QCOMPARE(hint_text(figures.flags[0]), low ? QStringLiteral("区分度低") : QString());
}

// Scores whose powers leave the double range: what cannot be computed is
// unset, never an infinity or a NaN, and the correlations stay right.
void TestExtendedStatistics::scores_near_the_double_range_give_no_infinity() {
    // The square of 1e150 is 1e300 and still fits a double, but the third and fourth powers do
    // not. Variances can therefore be computed while skewness and kurtosis cannot.
    const double big = 1e150;
    const ClassRecord record = record_of(Rows{{1 * big, 2 * big},
                                              {2 * big, 2 * big},
                                              {4 * big, 3 * big},
                                              {5 * big, 5 * big},
                                              {3 * big, 1 * big}});
    const ExtendedStatistics figures = compute_extended_statistics(record.input());
    // The scores are those of the worked class with two questions, multiplied by 1e150.
    // Correlations and alpha do not depend on scale, so the same expected numbers apply.
    compare_figures("item_rest_correlation", figures.item_rest_correlation,
                    {0.72980044919976172, 0.72980044919976172});
    compare_figure("alpha", figures.alpha, 0.84337349397590367);
    compare_figure("skewness_g1", figures.skewness_g1, unset);
    compare_figure("kurtosis_g2", figures.kurtosis_g2, unset);
    // Only presence and finiteness are checked, because at about 2.9e150 neighbouring doubles lie
    // much further apart than the tolerance.
    QVERIFY(figures.sd_total && std::isfinite(*figures.sd_total));
}

void TestExtendedStatistics::arrays_that_do_not_fit_leave_everything_unset() {
    ClassRecord record = record_of(Rows{{1, 2, 3}, {2, 2, 5}, {4, 1, 5}, {3, 3, 3}});
    record.totals.resize(3); // four students, totals for two
    const ExtendedStatistics figures = compute_extended_statistics(record.input());
    // The lists keep one entry per question even though nothing could be computed, and the same
    // holds for the flags below.
    compare_figures("item_total_correlation", figures.item_total_correlation,
                    {unset, unset, unset});
    compare_figure("alpha", figures.alpha, unset);
    compare_figure("sd_total", figures.sd_total, unset);
    QCOMPARE(flag_keys(figures), QList<QStringList>(3));
}

// Makes a main() without a GUI application. The class with Q_OBJECT is defined in this source
// file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestExtendedStatistics)
#include "tst_extended_statistics.moc"
