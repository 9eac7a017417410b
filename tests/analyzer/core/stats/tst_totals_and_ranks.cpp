/*
 * Checks the totals, median and dense ranks computed for an exam, along with the text lines that
 * show them. Exams are built from plain score lists with their outputs prefilled with a stale
 * value, run through the code under test, and compared bit for bit with worked examples, with a
 * reference procedure on random exams, or with a snapshot when the input must be refused. The
 * variant that returns ranks without lines runs on a separate exam with the same scores, and its
 * ranks are checked against the numbers parsed from the lines. Two smaller tests cover the
 * counting of distinct values and the line for a running sum.
 */
#include "analyzer/core/stats/totals_and_ranks.h"

#include "analyzer/core/state/exam_state.h"
#include "tests/analyzer/core/stats/reference_totals_and_ranks.h"

#include <QTest>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace quorvel;

using namespace Qt::StringLiterals;

using StudentScores = QList<QList<double>>; // per student in entry order, per question

namespace {

// Gives every output field a stale value, so a field that is not
// recomputed shows.
void fill_stale_outputs(ExamState& exam) {
    std::fill(exam.question_sum.begin(), exam.question_sum.end(), 999.0);
    exam.grand_sum = 999;
    exam.mean_total = 999;
    // Slot 0 is filled as well. Students are numbered from 1, so the slot keeps its 999 after a
    // refresh, and sums_keep_the_addition_order expects it there.
    std::fill(exam.totals.begin(), exam.totals.end(), 999.0);
    std::fill(exam.sorted_totals.begin(), exam.sorted_totals.end(), 999.0);
    exam.median = 999;
    std::fill(exam.ranks[0].begin(), exam.ranks[0].end(), 999.0f);
    std::fill(exam.ranks[1].begin(), exam.ranks[1].end(), 999.0f);
}

// An exam whose students have the given scores (at least one of each).
ExamState exam_with(const StudentScores& students) {
    ExamState exam;
    // The counts must be set before size_arrays, which sizes the arrays from them.
    exam.student_count = double(students.size());
    exam.question_count = double(students.first().size());
    exam.size_arrays();
    for (int i = 1; i <= exam.students(); ++i) {
        // The input is indexed by student and then question, both from 0, while the record is
        // indexed by question and then student, with students from 1. The question count comes
        // from the first student alone, so a later student with fewer scores would be read out of
        // range.
        for (int q = 0; q < exam.questions(); ++q)
            exam.scores[q][i] = students[i - 1][q];
    }
    // Filling works on the current array sizes, so it has to follow size_arrays; on empty arrays
    // it would do nothing.
    fill_stale_outputs(exam);
    return exam;
}

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN matches another with the same bits. Both
// arguments must have the same type, so a float cannot be compared with a double by accident.
// Suits types without padding, such as the float and double used here.
template <typename T> bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Returns an empty text when the vectors agree, otherwise a message about the first difference.
// Comparing the sizes first keeps b[k] in range.
template <typename T>
QString vector_difference(const QString& name, const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size())
        return QStringLiteral("%1: size %2 against %3").arg(name).arg(a.size()).arg(b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        // Seventeen significant digits tell any two doubles apart, so a difference in the last bit
        // still shows in the message.
        if (!same_bits(a[k], b[k]))
            return QStringLiteral("%1[%2]: %3 against %4")
                .arg(name)
                .arg(k)
                .arg(double(a[k]), 0, 'g', 17)
                .arg(double(b[k]), 0, 'g', 17);
    }
    return {};
}

// The first output field in which the two records differ in any bit, or an
// empty text when they agree.
QString output_difference(const ExamState& a, const ExamState& b) {
    // The braced list is built before the loop starts, so all five comparisons run and the loop
    // only picks the first message. Its order decides what is reported: a wrong total is named
    // before the sorted totals that follow from it.
    for (const QString& difference :
         {vector_difference(u"question_sum"_s, a.question_sum, b.question_sum),
          vector_difference(u"totals"_s, a.totals, b.totals),
          vector_difference(u"sorted_totals"_s, a.sorted_totals, b.sorted_totals),
          vector_difference(u"ranks[0]"_s, a.ranks[0], b.ranks[0]),
          vector_difference(u"ranks[1]"_s, a.ranks[1], b.ranks[1])}) {
        if (!difference.isEmpty())
            return difference;
    }
    if (!same_bits(a.grand_sum, b.grand_sum))
        return QStringLiteral("grand_sum %1 against %2")
            .arg(a.grand_sum, 0, 'g', 17)
            .arg(b.grand_sum, 0, 'g', 17);
    if (!same_bits(a.mean_total, b.mean_total))
        return QStringLiteral("mean_total %1 against %2")
            .arg(a.mean_total, 0, 'g', 17)
            .arg(b.mean_total, 0, 'g', 17);
    // The median is single precision, for which nine significant digits are enough to tell two
    // values apart.
    if (!same_bits(a.median, b.median))
        return QStringLiteral("median %1 against %2")
            .arg(a.median, 0, 'g', 9)
            .arg(b.median, 0, 'g', 9);
    return {};
}

// How random scores are drawn: an integer k in [low, high] scaled to
// k / 10^decimals (the double a typed score with that many decimals reads
// as), with a random count of decimals when decimals is -1, plus an offset
// that lifts the totals where single precision is coarse.
struct ScoreDraw {
    int low;
    int high;
    // Indexes the scale table in draw_score, so it may not exceed 2.
    int decimals;
    // Added to each score, so it counts once per question. With 100000 and nine questions the
    // totals lie near 900000, where neighbouring floats are 0.0625 apart, and totals that differ
    // by 0.01 often round to the same float.
    double offset;
};

// With k = 123 and one decimal the score is 12.3. Dividing by an exact power of ten rounds once
// and gives the double nearest to the decimal text; multiplying by 0.1 would not, as 3 * 0.1 is
// 0.30000000000000004 and not 0.3.
double draw_score(std::mt19937& random, const ScoreDraw& draw) {
    static const double scale[] = {1, 10, 100};
    // Drawn before k, and only when the count is not fixed. Changing the order or number of draws
    // changes all the exams that follow from a seed.
    const int decimals =
        draw.decimals >= 0 ? draw.decimals : std::uniform_int_distribution<int>(0, 2)(random);
    const int k = std::uniform_int_distribution<int>(draw.low, draw.high)(random);
    return draw.offset + k / scale[decimals];
}

// The rank a totals-list line shows: the text after its last dash.
float rank_in_line(const QString& line) {
    // "03------87.5----2" gives 2. Searching from the end keeps the dashes before the total, and
    // the minus sign of a negative total, out of the way.
    return line.mid(line.lastIndexOf(u'-') + 1).toFloat();
}

// The ranks refresh_totals_and_ranks_only gives against those of the lines.
QString rank_difference(const std::vector<float>& ranks, const QStringList& lines) {
    // The ranks have an unused slot 0, so three lines go with four ranks. Checking this first
    // keeps the index i + 1 below in range.
    if (ranks.size() != std::size_t(lines.size()) + 1)
        return QStringLiteral("%1 ranks for %2 lines").arg(ranks.size()).arg(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!same_bits(ranks[std::size_t(i) + 1], rank_in_line(lines[i])))
            return QStringLiteral("student %1: rank %2, line %3")
                .arg(i + 1)
                .arg(ranks[std::size_t(i) + 1])
                .arg(lines[i]);
    }
    return {};
}

} // namespace

using Values = QList<double>;
using Runs = QList<QPair<double, int>>; // value and count, ascending

// The macro takes a single argument, so Runs, whose full type contains a comma, has to be passed
// by its alias.
Q_DECLARE_METATYPE(StudentScores)
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Runs)

// The totals, median and dense ranks of one exam and the lines of its
// totals list.
class TestTotalsAndRanks : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs a test with its table by name: the slot with the suffix _data runs first, then
    // the test runs once for each row. A renamed test needs its table renamed too, and the column
    // names and types must match the QFETCH calls.
    void examples_data();
    void examples();
    void sums_keep_the_addition_order();
    void matches_the_step_by_step_procedure_data();
    void matches_the_step_by_step_procedure();
    void refuses_what_does_not_fit_data();
    void refuses_what_does_not_fit();
    void counts_distinct_values_data();
    void counts_distinct_values();
    void entry_line_data();
    void entry_line();
};

// In the expected lines the number has two digits and six dashes follow. The total is then filled
// up with dashes to eight characters, with at least one dash before the rank: "87.5" gets four,
// "87.33333" gets one.
void TestTotalsAndRanks::examples_data() {
    QTest::addColumn<StudentScores>("students");
    QTest::addColumn<float>("median");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one student") << StudentScores{{45, 42.5}} << 87.5f
                                 << QStringList{u"01------87.5----1"_s};
    QTest::newRow("all equal") << StudentScores{{70}, {70}, {70}} << 70.0f
                               << QStringList{u"01------70------1"_s, u"02------70------1"_s,
                                              u"03------70------1"_s};
    QTest::newRow("tie takes one rank, the next lower the next")
        << StudentScores{{90}, {85}, {85}, {70}} << 85.0f
        << QStringList{u"01------90------1"_s, u"02------85------2"_s, u"03------85------2"_s,
                       u"04------70------3"_s};
    // Sorted, the totals are 60, 70, 80 and 90, so the median is the mean of the middle two, (70 +
    // 80) / 2 = 75.
    QTest::newRow("even count, lines in entry order")
        << StudentScores{{80}, {60}, {90}, {70}} << 75.0f
        << QStringList{u"01------80------2"_s, u"02------60------4"_s, u"03------90------1"_s,
                       u"04------70------3"_s};
    QTest::newRow("odd count") << StudentScores{{70}, {60}, {80}} << 70.0f
                               << QStringList{u"01------70------2"_s, u"02------60------3"_s,
                                              u"03------80------1"_s};
    // Ranks are dense: after two students at rank 1 the next total takes rank 2, not 3.
    QTest::newRow("tie at the top")
        << StudentScores{{80}, {50}, {80}} << 80.0f
        << QStringList{u"01------80------1"_s, u"02------50------2"_s, u"03------80------1"_s};
    // 40.1 + 40.2 is 80.30000000000001, not exact in single precision.
    QTest::newRow("total not exact in single precision")
        << StudentScores{{40.1, 40.2}, {90, 0}, {50, 20}} << float(40.1 + 40.2)
        << QStringList{u"01------80.3----2"_s, u"02------90------1"_s, u"03------70------3"_s};
    // 80.3 and 80.30000000000001 both show as 80.3: they share rank 2 and
    // no rank is skipped.
    QTest::newRow("totals equal only in single precision")
        << StudentScores{{80.3, 0}, {40.1, 40.2}, {90, 0}} << float(40.1 + 40.2)
        << QStringList{u"01------80.3----2"_s, u"02------80.3----2"_s, u"03------90------1"_s};
    // The sixth and seventh sorted totals are 66 and 72, hence the median 69. Twelve students have
    // nine distinct totals, so the lowest, 30, takes rank 9.
    QTest::newRow("twelve students")
        << StudentScores{{30, 30}, {40, 32},   {50, 37.5}, {30, 30}, {25, 30}, {40, 40},
                         {50, 30}, {20, 25.5}, {36, 30},   {42, 30}, {15, 15}, {50, 50}}
        << 69.0f
        << QStringList{u"01------60------6"_s, u"02------72------4"_s, u"03------87.5----2"_s,
                       u"04------60------6"_s, u"05------55------7"_s, u"06------80------3"_s,
                       u"07------80------3"_s, u"08------45.5----8"_s, u"09------66------5"_s,
                       u"10------72------4"_s, u"11------30------9"_s, u"12------100-----1"_s};
    // A total of eight or more characters leaves no room for filling, yet one dash must still
    // separate it from the rank. The two totals near 87.333 stay distinct in single precision and
    // so take ranks 2 and 3.
    QTest::newRow("long total texts keep one dash")
        << StudentScores{{87.33333}, {123.4567}, {87.3333}, {100.0 / 3}}
        << float((87.3333 + 87.33333) / 2)
        << QStringList{u"01------87.33333-2"_s, u"02------123.4567-1"_s, u"03------87.3333-3"_s,
                       u"04------33.3333333333333-4"_s};
}

void TestTotalsAndRanks::examples() {
    QFETCH(StudentScores, students);
    QFETCH(float, median);
    QFETCH(QStringList, lines);

    ExamState exam = exam_with(students);
    QCOMPARE(refresh_totals_and_ranks(exam), lines);
    // QCOMPARE allows a small tolerance for floating-point values, so the bits are compared
    // instead.
    QVERIFY2(same_bits(exam.median, median),
             qPrintable(QStringLiteral("median %1").arg(exam.median, 0, 'g', 9)));

    // A fresh exam with stale outputs, so the second function cannot pass on results left by the
    // first.
    ExamState without_lines = exam_with(students);
    std::vector<float> ranks;
    QVERIFY(refresh_totals_and_ranks_only(without_lines, &ranks));
    // Comparing with an empty text makes a failure print the message that names the differing
    // field.
    QCOMPARE(output_difference(without_lines, exam), QString());
    QCOMPARE(rank_difference(ranks, lines), QString());
}

// Sums of 0.1, 0.2 and 0.3 depend on the order they are added in, so the
// exact results show that question sums run over the students in entry
// order and totals over the questions in question order.
void TestTotalsAndRanks::sums_keep_the_addition_order() {
    // The first question adds 0.1 + 0.2 + 0.3 = 0.6000000000000001, the second 0.3 + 0.2 + 0.1 =
    // 0.6, so another order would change the bits.
    ExamState exam = exam_with({{0.1, 0.3, 0.2}, {0.2, 0.2, 0.1}, {0.3, 0.1, 0.3}});

    refresh_totals_and_ranks(exam);

    const std::vector<double> question_sum{0.0 + 0.1 + 0.2 + 0.3, 0.0 + 0.3 + 0.2 + 0.1,
                                           0.0 + 0.2 + 0.1 + 0.3};
    QCOMPARE(vector_difference(u"question_sum"_s, exam.question_sum, question_sum), QString());
    // The grand sum is added up from the question sums, not from the student totals, which could
    // round differently.
    const double grand_sum = 0.0 + question_sum[0] + question_sum[1] + question_sum[2];
    QVERIFY(same_bits(exam.grand_sum, grand_sum));
    QVERIFY(same_bits(exam.mean_total, grand_sum / 3));
    // The 999 is the stale value of the unused slot 0, which the refresh must leave alone.
    const std::vector<double> totals{999, 0.0 + 0.1 + 0.3 + 0.2, 0.0 + 0.2 + 0.2 + 0.1,
                                     0.0 + 0.3 + 0.1 + 0.3};
    QCOMPARE(vector_difference(u"totals"_s, exam.totals, totals), QString());
    // Ascending from slot 1: the second student has about 0.5, the first 0.6 and the third 0.7.
    const std::vector<double> sorted{999, totals[2], totals[1], totals[3]};
    QCOMPARE(vector_difference(u"sorted_totals"_s, exam.sorted_totals, sorted), QString());
}

void TestTotalsAndRanks::matches_the_step_by_step_procedure_data() {
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("cases");
    QTest::addColumn<int>("max_students");
    QTest::addColumn<int>("max_questions");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("offset");

    // seed, cases, students 1..max, questions 1..max, k in [low, high], decimals, offset
    QTest::newRow("few distinct scores, many ties") << 11u << 800 << 300 << 9 << 0 << 2 << 0 << 0.0;
    QTest::newRow("one decimal") << 12u << 600 << 300 << 9 << 0 << 150 << 1 << 0.0;
    QTest::newRow("two decimals") << 13u << 600 << 300 << 9 << 0 << 10000 << 2 << 0.0;
    QTest::newRow("mixed decimals") << 14u << 600 << 300 << 9 << 0 << 100 << -1 << 0.0;
    // Scores run from -5.0 to 5.0, so totals can be negative or cancel out.
    QTest::newRow("negative and positive") << 15u << 300 << 200 << 5 << -50 << 50 << 1 << 0.0;
    QTest::newRow("one to three students") << 16u << 500 << 3 << 9 << 0 << 100 << -1 << 0.0;
    // Large totals with two decimals: distinct totals often share a single
    // precision value.
    QTest::newRow("totals that collide in single precision")
        << 17u << 500 << 300 << 9 << 0 << 300 << 2 << 100000.0;
    // Few distinct large totals: counted rather than sorted, and still
    // sharing single precision values.
    QTest::newRow("repeated totals that collide in single precision")
        << 18u << 500 << 300 << 9 << 0 << 3 << 2 << 100000.0;
}

void TestTotalsAndRanks::matches_the_step_by_step_procedure() {
    QFETCH(unsigned, seed);
    QFETCH(int, cases);
    QFETCH(int, max_students);
    QFETCH(int, max_questions);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(int, decimals);
    QFETCH(double, offset);

    // One generator serves all cases of a row, so a failing case is reached again only by running
    // the cases before it with the same seed and limits. The standard leaves the algorithm of the
    // distributions open, so another standard library may draw other exams.
    std::mt19937 random(seed);
    const ScoreDraw draw{low, high, decimals, offset};
    for (int c = 0; c < cases; ++c) {
        // Both counts start at 1 because exam_with reads the first student to find the number of
        // questions.
        const int n = std::uniform_int_distribution<int>(1, max_students)(random);
        const int q_count = std::uniform_int_distribution<int>(1, max_questions)(random);
        StudentScores students(n, QList<double>(q_count));
        for (QList<double>& student : students) {
            for (double& score : student)
                score = draw_score(random, draw);
        }
        ExamState fast = exam_with(students);
        // Both copies are taken before any refresh, so the three runs start from the same scores
        // and the same stale outputs.
        ExamState reference = fast;
        ExamState without_lines = fast;

        const QStringList fast_lines = refresh_totals_and_ranks(fast);
        const QStringList reference_lines = reference_totals_and_ranks(reference);
        std::vector<float> ranks;
        QVERIFY(refresh_totals_and_ranks_only(without_lines, &ranks));

        // Identifies the case in a failure message. The first failed check ends the row, so later
        // cases do not run.
        const QString where =
            QStringLiteral("case %1 (%2 students, %3 questions): ").arg(c).arg(n).arg(q_count);
        QString difference = output_difference(fast, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(where + difference));
        QVERIFY2(fast_lines == reference_lines, qPrintable(where + u"list lines differ"_s));
        difference = output_difference(without_lines, reference);
        QVERIFY2(difference.isEmpty(), qPrintable(where + u"without lines: "_s + difference));
        // The lines already matched the reference, so this ties the ranks returned without lines
        // to the reference as well.
        difference = rank_difference(ranks, reference_lines);
        QVERIFY2(difference.isEmpty(), qPrintable(where + difference));
    }
}

void TestTotalsAndRanks::refuses_what_does_not_fit_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<int>("sized_questions"); // below 0: never sized
    QTest::addColumn<int>("sized_students");
    QTest::addColumn<int>("question_count");
    QTest::addColumn<int>("student_count");
    QTest::addColumn<double>("first_score");

    QTest::newRow("arrays never sized") << -1 << -1 << 2 << 3 << 10.0;
    QTest::newRow("no students") << 2 << 0 << 2 << 0 << 10.0;
    QTest::newRow("no questions") << 0 << 3 << 0 << 3 << 10.0;
    // The arrays are sized for three students and the count is then raised to five, so trusting
    // the count would read past their end.
    QTest::newRow("more students than sized") << 2 << 3 << 2 << 5 << 10.0;
    QTest::newRow("more questions than sized") << 2 << 3 << 3 << 3 << 10.0;
    QTest::newRow("negative student count") << 2 << 3 << 2 << -1 << 10.0;
    // The arrays have one slot more than there are students, and adding 1 to this count in int
    // would overflow.
    QTest::newRow("largest count") << 2 << 3 << 2 << INT_MAX << 10.0;
    // Comparisons with NaN are false, so a total that contains one has no place in the sorted
    // order or the ranks.
    QTest::newRow("score not a number") << 2 << 3 << 2 << 3 << nan;
}

void TestTotalsAndRanks::refuses_what_does_not_fit() {
    QFETCH(int, sized_questions);
    QFETCH(int, sized_students);
    QFETCH(int, question_count);
    QFETCH(int, student_count);
    QFETCH(double, first_score);

    ExamState exam;
    if (sized_questions >= 0) {
        exam.question_count = sized_questions;
        exam.student_count = sized_students;
        exam.size_arrays();
        // Slot 1 is the first student. The guard covers the rows without questions or without
        // students, where that element does not exist.
        if (!exam.scores.empty() && exam.scores[0].size() > 1)
            exam.scores[0][1] = first_score;
    }
    fill_stale_outputs(exam);
    // Replaces the counts without sizing again, which creates the mismatch between counts and
    // arrays that several rows test.
    exam.question_count = question_count;
    exam.student_count = student_count;
    const ExamState before = exam;

    // A refusal is an empty list with the outputs untouched. The exam is therefore unchanged and
    // can serve the second function too.
    QVERIFY(refresh_totals_and_ranks(exam).isEmpty());
    QCOMPARE(output_difference(exam, before), QString());
    // The value 7 shows that a refusal neither clears, resizes nor overwrites the caller's ranks.
    std::vector<float> ranks{7.0f};
    QVERIFY(!refresh_totals_and_ranks_only(exam, &ranks));
    QCOMPARE(output_difference(exam, before), QString());
    QCOMPARE(ranks, std::vector<float>{7.0f});
}

void TestTotalsAndRanks::counts_distinct_values_data() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("max_distinct");
    QTest::addColumn<bool>("counted");
    QTest::addColumn<Runs>("runs");

    QTest::newRow("half points in any order") << Values{7.5, 0, 10, 7.5, 0.5, 0, 7.5} << 10 << true
                                              << Runs{{0, 2}, {0.5, 1}, {7.5, 3}, {10, 1}};
    // Guards the order of negative values: read as unsigned integers, the bits of -3 are larger
    // than those of -1 and would sort the wrong way round.
    QTest::newRow("negative values")
        << Values{-1, 2, -3, -1} << 10 << true << Runs{{-3, 1}, {-1, 2}, {2, 1}};
    // The two zeros are equal under ==, so they become separate runs only if values are told apart
    // by their bits.
    QTest::newRow("-0 and 0 are two runs, -0 first")
        << Values{0.0, -0.0, 1, 0.0, -0.0} << 10 << true << Runs{{-0.0, 2}, {0.0, 2}, {1, 1}};
    QTest::newRow("as many distinct values as allowed")
        << Values{3, 1, 2, 1} << 3 << true << Runs{{1, 2}, {2, 1}, {3, 1}};
    // The limit is inclusive: three distinct values pass with a limit of 3, and a fourth makes the
    // whole count fail.
    QTest::newRow("one more than allowed") << Values{3, 1, 2, 4} << 3 << false << Runs{};
    // No input is a success with an empty list of runs, unlike a refusal, which gives no list at
    // all.
    QTest::newRow("no values") << Values{} << 10 << true << Runs{};
    QTest::newRow("a NaN") << Values{1, nan, 1} << 10 << false << Runs{};
    QTest::newRow("values close in bits") << Values{1.0, std::nextafter(1.0, 2.0), 1.0} << 10
                                          << true << Runs{{1.0, 2}, {std::nextafter(1.0, 2.0), 1}};
}

// The runs, their values bit for bit, and each value's run index.
void TestTotalsAndRanks::counts_distinct_values() {
    QFETCH(Values, values);
    QFETCH(int, max_distinct);
    QFETCH(bool, counted);
    QFETCH(Runs, runs);

    std::vector<std::uint32_t> run_of;
    const std::optional<std::vector<ValueCount>> got = count_distinct_values(
        values.data(), values.data() + values.size(), std::size_t(max_distinct), &run_of);
    QCOMPARE(got.has_value(), counted);
    // After an expected refusal there are no runs to check, and nothing is asserted about run_of.
    if (!got)
        return;
    QCOMPARE(got->size(), std::size_t(runs.size()));
    for (qsizetype r = 0; r < runs.size(); ++r) {
        QVERIFY2(same_bits((*got)[std::size_t(r)].value, runs[r].first),
                 qPrintable(QString::number(r)));
        QCOMPARE((*got)[std::size_t(r)].count, std::size_t(runs[r].second));
    }
    QCOMPARE(run_of.size(), std::size_t(values.size()));
    // In the first row the runs are 0, 0.5, 7.5 and 10, so the leading 7.5 must have index 2. Run
    // values are distinct in their bits, so matching the value fixes the index.
    for (qsizetype i = 0; i < values.size(); ++i)
        QVERIFY(same_bits((*got)[run_of[std::size_t(i)]].value, values[i]));
}

void TestTotalsAndRanks::entry_line_data() {
    QTest::addColumn<int>("student");
    QTest::addColumn<float>("running_sum");
    QTest::addColumn<QString>("line");

    QTest::newRow("first student") << 1 << 85.5f << u"01------85.5"_s;
    QTest::newRow("whole sum") << 12 << 100.0f << u"12------100"_s;
    // The text must come from single precision: widened to double, 80.3f is about 80.300003 and
    // would show extra digits.
    QTest::newRow("single precision text") << 3 << 80.3f << u"03------80.3"_s;
    // Two digits are a minimum width, so a longer number is not cut. Unlike the lines of the
    // totals list, these end with the sum and have no dashes after it.
    QTest::newRow("three-digit number") << 123 << 0.0f << u"123------0"_s;
}

void TestTotalsAndRanks::entry_line() {
    QFETCH(int, student);
    QFETCH(float, running_sum);
    QFETCH(QString, line);

    QCOMPARE(entry_total_line(student, running_sum), line);
}

// Runs the tests without a GUI application, so no display is needed. The moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestTotalsAndRanks)
#include "tst_totals_and_ranks.moc"
