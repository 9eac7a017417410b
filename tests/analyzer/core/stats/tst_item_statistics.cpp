/*
 * Checks compute_item_statistics() under both ways of ordering the score columns. Classes are
 * built by exam_with(), which also computes the totals and ranks that the statistics rely on. One
 * test compares chosen fields, as texts, with examples worked out beforehand. Another draws
 * thousands of random classes and asks for the same bits as reference_item_statistics(), then runs
 * the computation a second time on its own output. The last damages a valid record in one respect
 * at a time and expects a refusal that leaves the record unchanged.
 */
#include "analyzer/core/stats/item_statistics.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "common/number_text.h"
#include "common/rounding.h"
#include "tests/analyzer/core/stats/reference_item_statistics.h"

#include <QTest>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

using namespace quorvel;

using namespace Qt::StringLiterals;

using StudentScores = QList<QList<double>>; // per student in entry order, per question
using FullMarks = QList<double>;
// Expected results as texts, by field name: numbers in the general form,
// the values of a per-question field separated by blanks, "-" for unset.
using FieldTexts = QMap<QString, QString>;
// Spoils one thing in a record that is otherwise ready for the analysis.
using Damage = void (*)(ExamState&);

// These macros specialise a Qt template, so they stand at global scope. They let the test tables
// hold the types as columns.
Q_DECLARE_METATYPE(StudentScores)
Q_DECLARE_METATYPE(FieldTexts)
Q_DECLARE_METATYPE(Damage)

namespace {

// The tests loop over this list, so an ordering that is not entered here is not tested. A new one
// also needs its case in ordering_name() and in the switch of the random test.
constexpr ScoreOrdering all_orderings[] = {ScoreOrdering::sort_columns, ScoreOrdering::scores_only};

QString ordering_name(ScoreOrdering ordering) {
    switch (ordering) {
    case ScoreOrdering::sort_columns:
        return u"sort_columns"_s;
    case ScoreOrdering::scores_only:
        return u"scores_only"_s;
    }
    // Reached only by a value outside the enumeration. The switch has no default label, so a
    // compiler that checks enumerations can point out a missing case.
    return {};
}

// Gives every result a stale value, so a result that is not recomputed, or
// not left unset, shows.
void fill_stale_outputs(ExamState& exam) {
    // Overwrites the elements but not the sizes, so it has to run after the arrays have been
    // sized; on empty arrays it would do nothing.
    for (std::vector<OptionalNumber>* values :
         {&exam.low_mean, &exam.high_mean, &exam.discrimination, &exam.difficulty,
          &exam.question_variance})
        std::fill(values->begin(), values->end(), OptionalNumber(999));
    for (OptionalNumber* value :
         {&exam.paper_difficulty, &exam.paper_discrimination, &exam.mean_discrimination,
          &exam.total_variance, &exam.skewness, &exam.reliability, &exam.max_total, &exam.min_total,
          &exam.score_range})
        *value = 999;
    exam.pass_rate = u"stale"_s;
    exam.excellent_rate = u"stale"_s;
    // A plain integer has no unset state, so a stale number is the only sign that the count was
    // not written again.
    exam.fail_count = 999;
}

// A class as the score-entry window leaves it before an analysis: scores
// and their copy, full marks, totals and ranks, freshly sized statistics.
ExamState exam_with(const StudentScores& students, const FullMarks& full_marks,
                    int total_full_mark) {
    // The order matters: the counts decide the array sizes, the arrays must exist before scores go
    // in, and the totals need the scores. Each student's row must hold at least as many scores as
    // there are full marks.
    ExamState exam;
    exam.student_count = double(students.size());
    exam.question_count = double(full_marks.size());
    exam.size_arrays();
    for (int q = 0; q < exam.questions(); ++q) {
        exam.full_marks[q] = full_marks[q];
        for (int i = 1; i <= exam.students(); ++i)
            exam.scores[q][i] = students[i - 1][q];
        // Despite its name the copy is still in entry order at this point; putting it in order is
        // left to the procedure under test.
        exam.sorted_scores[q] = exam.scores[q];
    }
    exam.total_full_mark = std::int16_t(total_full_mark);
    // Comes last because the statistics read the totals, question sums, mean and median that are
    // derived from the scores.
    refresh_totals_and_ranks(exam);
    return exam;
}

// An unset value becomes "-", which keeps it apart from a computed 0 in the expected texts.
QString number_text(const OptionalNumber& value) {
    return value.is_set() ? general_text(value) : u"-"_s;
}

QString list_text(const std::vector<OptionalNumber>& values) {
    QStringList texts;
    for (const OptionalNumber& value : values)
        texts.append(number_text(value));
    return texts.join(u' ');
}

QString field_text(const ExamState& exam, const QString& name) {
    // The table is static and so is built once, on the first call. A new result needs an entry
    // here before an example can name it.
    static const QMap<QString, std::function<QString(const ExamState&)>> fields{
        {u"low_mean"_s, [](const ExamState& e) { return list_text(e.low_mean); }},
        {u"high_mean"_s, [](const ExamState& e) { return list_text(e.high_mean); }},
        {u"discrimination"_s, [](const ExamState& e) { return list_text(e.discrimination); }},
        {u"difficulty"_s, [](const ExamState& e) { return list_text(e.difficulty); }},
        {u"question_variance"_s, [](const ExamState& e) { return list_text(e.question_variance); }},
        {u"paper_difficulty"_s, [](const ExamState& e) { return number_text(e.paper_difficulty); }},
        {u"paper_discrimination"_s,
         [](const ExamState& e) { return number_text(e.paper_discrimination); }},
        {u"mean_discrimination"_s,
         [](const ExamState& e) { return number_text(e.mean_discrimination); }},
        {u"total_variance"_s, [](const ExamState& e) { return number_text(e.total_variance); }},
        {u"skewness"_s, [](const ExamState& e) { return number_text(e.skewness); }},
        {u"reliability"_s, [](const ExamState& e) { return number_text(e.reliability); }},
        {u"max_total"_s, [](const ExamState& e) { return number_text(e.max_total); }},
        {u"min_total"_s, [](const ExamState& e) { return number_text(e.min_total); }},
        {u"score_range"_s, [](const ExamState& e) { return number_text(e.score_range); }},
        {u"excellent_rate"_s, [](const ExamState& e) { return e.excellent_rate; }},
        {u"pass_rate"_s, [](const ExamState& e) { return e.pass_rate; }},
        {u"fail_count"_s, [](const ExamState& e) { return QString::number(e.fail_count); }},
    };
    const auto field = fields.constFind(name);
    // A misspelt field name gives a text that matches no expected value, so the example fails
    // instead of passing unchecked.
    return field == fields.constEnd() ? u"no field "_s + name : (*field)(exam);
}

// The first result that is NaN or infinite, or an empty text.
QString first_not_finite(const ExamState& exam) {
    // Works on the texts, so one search covers a whole per-question list. The fail count is left
    // out because an integer cannot be NaN or infinite.
    for (const QString& name :
         {u"low_mean"_s, u"high_mean"_s, u"discrimination"_s, u"difficulty"_s,
          u"question_variance"_s, u"paper_difficulty"_s, u"paper_discrimination"_s,
          u"mean_discrimination"_s, u"total_variance"_s, u"skewness"_s, u"reliability"_s,
          u"max_total"_s, u"min_total"_s, u"score_range"_s, u"excellent_rate"_s, u"pass_rate"_s}) {
        const QString text = field_text(exam, name);
        if (text.contains(u"nan"_s, Qt::CaseInsensitive) || text.contains(u"inf"_s))
            return name + u" "_s + text;
    }
    return {};
}

// Stricter than ==, which treats 0 and -0 as equal, and also usable on NaN, since a NaN copied
// unchanged still matches. The refusal test depends on that when it compares records with NaN in
// them.
bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString value_text(const OptionalNumber& value) {
    return value.is_set() ? QString::number(double(value), 'g', 17) : u"unset"_s;
}

QString number_difference(const QString& name, const OptionalNumber& a, const OptionalNumber& b) {
    // Being set is compared as well as the value, so an unset number does not pass for a computed
    // 0. For two unset numbers the doubles they convert to must agree too.
    if (a.is_set() == b.is_set() && same_bits(a, b))
        return {};
    return QStringLiteral("%1: %2 against %3").arg(name, value_text(a), value_text(b));
}

QString list_difference(const QString& name, const std::vector<OptionalNumber>& a,
                        const std::vector<OptionalNumber>& b) {
    // Guards the loop below, which indexes both lists by the size of the first.
    if (a.size() != b.size())
        return QStringLiteral("%1: size %2 against %3").arg(name).arg(a.size()).arg(b.size());
    for (std::size_t k = 0; k < a.size(); ++k) {
        const QString difference =
            number_difference(QStringLiteral("%1[%2]").arg(name).arg(k), a[k], b[k]);
        if (!difference.isEmpty())
            return difference;
    }
    return {};
}

QString matrix_difference(const QString& name, const std::vector<std::vector<double>>& a,
                          const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size())
        return name + u": sizes differ"_s;
    for (std::size_t q = 0; q < a.size(); ++q) {
        if (a[q].size() != b[q].size())
            return QStringLiteral("%1[%2]: sizes differ").arg(name).arg(q);
        // Starts at slot 0, so the unused place before the first student has to agree as well.
        for (std::size_t i = 0; i < a[q].size(); ++i) {
            if (!same_bits(a[q][i], b[q][i]))
                return QStringLiteral("%1[%2][%3]: %4 against %5")
                    .arg(name)
                    .arg(q)
                    .arg(i)
                    .arg(a[q][i], 0, 'g', 17)
                    .arg(b[q][i], 0, 'g', 17);
        }
    }
    return {};
}

// The first result in which the two records differ in any bit or in being
// set, or an empty text when they agree.
QString result_difference(const ExamState& a, const ExamState& b) {
    // The list is built in full before the loop starts, so every difference is worked out and the
    // first that is not empty is reported.
    for (const QString& difference :
         {list_difference(u"low_mean"_s, a.low_mean, b.low_mean),
          list_difference(u"high_mean"_s, a.high_mean, b.high_mean),
          list_difference(u"discrimination"_s, a.discrimination, b.discrimination),
          list_difference(u"difficulty"_s, a.difficulty, b.difficulty),
          list_difference(u"question_variance"_s, a.question_variance, b.question_variance),
          number_difference(u"paper_difficulty"_s, a.paper_difficulty, b.paper_difficulty),
          number_difference(u"paper_discrimination"_s, a.paper_discrimination,
                            b.paper_discrimination),
          number_difference(u"mean_discrimination"_s, a.mean_discrimination, b.mean_discrimination),
          number_difference(u"total_variance"_s, a.total_variance, b.total_variance),
          number_difference(u"skewness"_s, a.skewness, b.skewness),
          number_difference(u"reliability"_s, a.reliability, b.reliability),
          number_difference(u"max_total"_s, a.max_total, b.max_total),
          number_difference(u"min_total"_s, a.min_total, b.min_total),
          number_difference(u"score_range"_s, a.score_range, b.score_range)}) {
        if (!difference.isEmpty())
            return difference;
    }
    if (a.excellent_rate != b.excellent_rate)
        return QStringLiteral("excellent_rate %1 against %2")
            .arg(a.excellent_rate, b.excellent_rate);
    if (a.pass_rate != b.pass_rate)
        return QStringLiteral("pass_rate %1 against %2").arg(a.pass_rate, b.pass_rate);
    if (a.fail_count != b.fail_count)
        return QStringLiteral("fail_count %1 against %2").arg(a.fail_count).arg(b.fail_count);
    // The scores are input, not a result. Comparing them shows that the computation did not alter
    // what was entered.
    return matrix_difference(u"scores"_s, a.scores, b.scores);
}

// How a random class is drawn. Each question's full mark is 0 with the
// given share, else a whole number from 1 to max_mark, or one of 0.1 to 0.5
// when small_marks is set (so the total full mark is often 0). A score is
// k / 10^decimals up to the full mark (up to 5 for a full mark of 0),
// decimals -1 meaning 0 to 2 at random, k drawn from levels + 1 evenly
// spaced steps (few levels give many ties). With same_for_all every student
// has the first student's scores.
struct ClassDraw {
    // The table rows fill these fields by position, so a change in their order has to be carried
    // through to each row.
    int max_students;
    int max_questions;
    int max_mark;
    double zero_mark_share;
    bool small_marks;
    int decimals;
    // Must be at least 1, as draw_class() divides by it.
    int levels;
    bool same_for_all;
};

struct DrawnClass {
    StudentScores students;
    FullMarks full_marks;
    int total_full_mark = 0;
};

// Each draw advances the shared generator, so adding, dropping or moving one changes every class
// drawn afterwards. The standard does not fix how distributions turn the generator's output into
// numbers, so another standard library may draw other classes from the same seed.
DrawnClass draw_class(std::mt19937& random, const ClassDraw& draw) {
    // Indexed by the number of decimals, which limits that number to 0, 1 or 2.
    static const double scale[] = {1, 10, 100};
    const int n = std::uniform_int_distribution<int>(1, draw.max_students)(random);
    const int q_count = std::uniform_int_distribution<int>(1, draw.max_questions)(random);
    DrawnClass drawn;
    double running_total = 0; // rounded after each addition, as the full-mark entry does
    for (int q = 0; q < q_count; ++q) {
        double mark = 0;
        // The number drawn is at least 0 and below 1, so a share of 0 never gives a full mark of 0
        // and a share of 1 always does.
        if (std::uniform_real_distribution<double>(0, 1)(random) >= draw.zero_mark_share) {
            mark = draw.small_marks ? std::uniform_int_distribution<int>(1, 5)(random) / 10.0
                                    : std::uniform_int_distribution<int>(1, draw.max_mark)(random);
        }
        drawn.full_marks.append(mark);
        // Rounding at each step differs from rounding the sum: two marks of 0.4 go 0.4 to 0 and
        // again 0.4 to 0, whereas 0.8 rounded once would give 1.
        running_total = round_half_even(running_total + mark);
    }
    drawn.total_full_mark = int(running_total);
    drawn.students.resize(n);
    for (int i = 0; i < n; ++i) {
        // Later students copy the first without using the generator.
        if (draw.same_for_all && i > 0) {
            drawn.students[i] = drawn.students[0];
            continue;
        }
        for (int q = 0; q < q_count; ++q) {
            const int decimals = draw.decimals >= 0
                                     ? draw.decimals
                                     : std::uniform_int_distribution<int>(0, 2)(random);
            // A question with full mark 0 still gets scores up to 5, so it adds to the totals and
            // variances although no discrimination or difficulty can be computed for it.
            const double bound = drawn.full_marks[q] != 0 ? drawn.full_marks[q] : 5.0;
            // The highest score counted in its smallest unit: a mark of 20 with one decimal gives
            // 200. lround() removes the small error that multiplying a mark such as 0.3 can leave.
            const int top = int(std::lround(bound * scale[decimals]));
            const int step = std::uniform_int_distribution<int>(0, draw.levels)(random);
            // With 200 units, 3 levels and step 1 this is 66.67, rounded to 67 and divided by 10
            // to give 6.7. Rounding before the division makes the result the double nearest to a
            // short decimal, like a typed score.
            drawn.students[i].append(std::lround(double(top) * step / draw.levels) /
                                     scale[decimals]);
        }
    }
    return drawn;
}

} // namespace

// Has to follow the definition of the struct and stand outside the unnamed namespace.
Q_DECLARE_METATYPE(ClassDraw)

// The item and paper statistics of one class, every way of ordering the
// score columns.
class TestItemStatistics : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test pairs a slot with its table by name, so a test and its _data slot have to be renamed
    // together.
    void examples_data();
    void examples();
    void matches_the_step_by_step_procedure_data();
    void matches_the_step_by_step_procedure();
    void refuses_what_does_not_fit_data();
    void refuses_what_does_not_fit();
};

// A row names only the fields it is about, and those left out are not compared. In the first row G
// is floor(2.7) = 2 and question 1 sorts to 2, 3 up to 9, 10. Its low mean is thus 2.5, its high
// mean 9.5 and its discrimination 7 / 10 = 0.7.
void TestItemStatistics::examples_data() {
    QTest::addColumn<StudentScores>("students");
    QTest::addColumn<FullMarks>("full_marks");
    QTest::addColumn<int>("total_full_mark");
    QTest::addColumn<FieldTexts>("expected");

    // Checked by hand against exact fractions. G = 2; the question variances
    // sum to 48.075, held in single precision as 48.07500076293945, which
    // moves alpha from 0.959662816... to 0.959662807534867.
    QTest::newRow("worked class of ten")
        << StudentScores{{7, 15.5, 12}, {9, 18, 17.5}, {4, 9, 8},    {6, 12.5, 14}, {10, 19, 18},
                         {3, 7.5, 6},   {8, 14, 15},   {5, 11, 9.5}, {7.5, 16, 13}, {2, 6, 4.5}}
        << FullMarks{10, 20, 20} << 50
        << FieldTexts{
               {u"low_mean"_s, u"2.5 6.75 5.25"_s},
               {u"high_mean"_s, u"9.5 18.5 17.75"_s},
               {u"discrimination"_s, u"0.7 0.5875 0.625"_s},
               {u"difficulty"_s, u"0.385 0.3575 0.4125"_s},
               {u"question_variance"_s, u"6.89166666666667 19.6138888888889 21.5694444444444"_s},
               {u"paper_difficulty"_s, u"0.385"_s},
               {u"paper_discrimination"_s, u"0.625"_s},
               {u"mean_discrimination"_s, u"0.6375"_s},
               {u"total_variance"_s, u"133.458333333333"_s},
               {u"skewness"_s, u"-0.714136285159094"_s},
               {u"reliability"_s, u"0.959662807534867"_s},
               {u"min_total"_s, u"12.5"_s},
               {u"max_total"_s, u"47"_s},
               {u"score_range"_s, u"34.5"_s},
               {u"excellent_rate"_s, u"10.0%"_s},
               {u"pass_rate"_s, u"60.0%"_s},
               {u"fail_count"_s, u"4"_s}};
    // G = floor(0.27 N) is 0: no groups, so every D_k is 0.
    QTest::newRow("two students: no groups")
        << StudentScores{{6, 3}, {8, 7}} << FullMarks{10, 10} << 20
        << FieldTexts{
               {u"low_mean"_s, u"- -"_s},           {u"high_mean"_s, u"- -"_s},
               {u"discrimination"_s, u"0 0"_s},     {u"mean_discrimination"_s, u"0"_s},
               {u"paper_discrimination"_s, u"0"_s}, {u"difficulty"_s, u"0.3 0.5"_s},
               {u"question_variance"_s, u"2 8"_s},  {u"reliability"_s, u"0.888888888888889"_s}};
    // floor(0.81) is 0, so there are no groups here either. The totals are 9, 15 and 3 against a
    // pass mark of 12: one student in three passes.
    QTest::newRow("three students: no groups, rates with two decimals")
        << StudentScores{{6, 3}, {8, 7}, {2, 1}} << FullMarks{10, 10} << 20
        << FieldTexts{{u"low_mean"_s, u"- -"_s},           {u"high_mean"_s, u"- -"_s},
                      {u"discrimination"_s, u"0 0"_s},     {u"mean_discrimination"_s, u"0"_s},
                      {u"paper_discrimination"_s, u"0"_s}, {u"excellent_rate"_s, u"0.0%"_s},
                      {u"pass_rate"_s, u"33.33%"_s},       {u"fail_count"_s, u"2"_s}};
    // Totals 12, 10, 12, 6: groups taken from the totals would give
    // question 2 a high mean of 2 or 6 and a low mean of 3.
    QTest::newRow("four students: each question its own group of one")
        << StudentScores{{10, 2}, {1, 9}, {6, 6}, {3, 3}} << FullMarks{10, 10} << 20
        << FieldTexts{{u"low_mean"_s, u"1 2"_s},
                      {u"high_mean"_s, u"10 9"_s},
                      {u"discrimination"_s, u"0.9 0.7"_s},
                      {u"mean_discrimination"_s, u"0.8"_s},
                      {u"paper_discrimination"_s, u"0.8"_s},
                      {u"paper_difficulty"_s, u"0.5"_s}};
    // Each total is 10, so the total variance is 0 and both skewness and reliability would divide
    // by 0. They are expected to be 0, not unset.
    QTest::newRow("all totals equal: no skew, no reliability")
        << StudentScores{{10, 0}, {0, 10}, {5, 5}} << FullMarks{10, 10} << 20
        << FieldTexts{{u"question_variance"_s, u"25 25"_s},
                      {u"total_variance"_s, u"0"_s},
                      {u"skewness"_s, u"0"_s},
                      {u"reliability"_s, u"0"_s},
                      {u"score_range"_s, u"0"_s}};
    // Reliability would divide by Q - 1 = 0. The mean is 4, the median 2.5 and the variance 50 /
    // 3, so the skewness is 3 * 1.5 / 4.0825 = 1.1023.
    QTest::newRow("one question: no reliability")
        << StudentScores{{1}, {2}, {3}, {10}} << FullMarks{10} << 10
        << FieldTexts{{u"total_variance"_s, u"16.6666666666667"_s},
                      {u"skewness"_s, u"1.10227038425243"_s},
                      {u"reliability"_s, u"0"_s}};
    // The "-" entries must replace the stale 999, so the procedure has to clear what it cannot
    // compute. The mean discrimination is 0.7 / 2 = 0.35, because the question without a mark
    // still counts in the divisor.
    QTest::newRow("full mark 0: no discrimination or difficulty, still counted in Q")
        << StudentScores{{0, 8}, {0, 2}, {0, 5}, {0, 9}} << FullMarks{0, 10} << 10
        << FieldTexts{{u"low_mean"_s, u"0 2"_s},
                      {u"high_mean"_s, u"0 9"_s},
                      {u"discrimination"_s, u"- 0.7"_s},
                      {u"difficulty"_s, u"- 0.4"_s},
                      {u"question_variance"_s, u"0 10"_s},
                      {u"mean_discrimination"_s, u"0.35"_s},
                      {u"paper_discrimination"_s, u"0.7"_s},
                      {u"paper_difficulty"_s, u"0.4"_s}};
    // The limits are 50 * 0.9 = 45 and 50 * 0.6 = 30. One total lies exactly on each and one lies
    // 0.01 below each, so a strict comparison would change both rates.
    QTest::newRow("totals at the excellent and the pass mark count")
        << StudentScores{{45}, {44.99}, {30}, {29.99}} << FullMarks{50} << 50
        << FieldTexts{{u"excellent_rate"_s, u"25.0%"_s},
                      {u"pass_rate"_s, u"75.0%"_s},
                      {u"fail_count"_s, u"1"_s}};
    // 7 x 0.6 and 7 x 0.9 are the doubles nearest 4.2 and 6.3, which
    // 2.1 + 2.1 and 3.15 + 3.15 also give.
    QTest::newRow("marks that are not whole numbers")
        << StudentScores{{2.1, 2.1}, {3.15, 3.15}, {2, 2.19}} << FullMarks{3, 4} << 7
        << FieldTexts{{u"excellent_rate"_s, u"33.33%"_s},
                      {u"pass_rate"_s, u"66.67%"_s},
                      {u"fail_count"_s, u"1"_s}};
    // The lowest total, 18, lies exactly on the excellent mark of 20 * 0.9.
    QTest::newRow("all excellent")
        << StudentScores{{9, 9}, {10, 9.5}, {10, 10}} << FullMarks{10, 10} << 20
        << FieldTexts{{u"excellent_rate"_s, u"100.0%"_s}, {u"pass_rate"_s, u"100.0%"_s},
                      {u"fail_count"_s, u"0"_s},          {u"min_total"_s, u"18"_s},
                      {u"max_total"_s, u"20"_s},          {u"score_range"_s, u"2"_s}};
    // The variances would divide by N - 1 = 0.
    QTest::newRow("one student: no variances") << StudentScores{{7, 4}} << FullMarks{10, 10} << 20
                                               << FieldTexts{{u"question_variance"_s, u"0 0"_s},
                                                             {u"total_variance"_s, u"0"_s},
                                                             {u"skewness"_s, u"0"_s},
                                                             {u"reliability"_s, u"0"_s},
                                                             {u"difficulty"_s, u"0.3 0.6"_s},
                                                             {u"paper_difficulty"_s, u"0.45"_s},
                                                             {u"pass_rate"_s, u"0.0%"_s},
                                                             {u"fail_count"_s, u"1"_s}};
    // Full marks 0.4 and 0.4 round to a total full mark of 0; the paper
    // values would divide by it.
    QTest::newRow("total full mark 0: no paper values")
        << StudentScores{{0.4, 0.1}, {0.2, 0.3}, {0.3, 0.4}, {0.1, 0.2}} << FullMarks{0.4, 0.4} << 0
        << FieldTexts{{u"discrimination"_s, u"0.75 0.75"_s}, {u"difficulty"_s, u"0.375 0.375"_s},
                      {u"mean_discrimination"_s, u"0.75"_s}, {u"paper_discrimination"_s, u"0"_s},
                      {u"paper_difficulty"_s, u"0"_s},       {u"excellent_rate"_s, u"100.0%"_s},
                      {u"pass_rate"_s, u"100.0%"_s},         {u"fail_count"_s, u"0"_s}};

    // Counts past the 16-bit range.
    StudentScores large(70000);
    // Zeros and tens alternate in entry order, 35000 of each, so the group means come out right
    // only if the scores are really put in order.
    for (int i = 0; i < large.size(); ++i)
        large[i] = {i % 2 == 0 ? 0.0 : 10.0};
    // 35000 is more than 32767, the largest signed 16-bit number. Each group holds 27% of the
    // class and so fits inside one block of equal scores.
    QTest::newRow("35000 fails in a class of 70000")
        << large << FullMarks{10} << 10
        << FieldTexts{{u"fail_count"_s, u"35000"_s},
                      {u"pass_rate"_s, u"50.0%"_s},
                      {u"excellent_rate"_s, u"50.0%"_s},
                      {u"low_mean"_s, u"0"_s},
                      {u"high_mean"_s, u"10"_s}};
}

void TestItemStatistics::examples() {
    QFETCH(StudentScores, students);
    QFETCH(FullMarks, full_marks);
    QFETCH(int, total_full_mark);
    QFETCH(FieldTexts, expected);

    for (ScoreOrdering ordering : all_orderings) {
        // A fresh record for each ordering, since the first run writes its results and may reorder
        // the score copy.
        ExamState exam = exam_with(students, full_marks, total_full_mark);
        // Done after exam_with() and just before the computation, so each checked value must come
        // from the call that follows.
        fill_stale_outputs(exam);

        QVERIFY(compute_item_statistics(exam, ordering));

        for (auto field = expected.cbegin(); field != expected.cend(); ++field) {
            // The texts carry at most 15 significant digits, so a difference in the last bits goes
            // unnoticed here; the random test compares the bits themselves.
            QVERIFY2(field_text(exam, field.key()) == field.value(),
                     qPrintable(QStringLiteral("%1, %2: %3, expected %4")
                                    .arg(ordering_name(ordering), field.key(),
                                         field_text(exam, field.key()), field.value())));
        }
        const QString not_finite = first_not_finite(exam);
        QVERIFY2(not_finite.isEmpty(), qPrintable(not_finite));
    }
}

void TestItemStatistics::matches_the_step_by_step_procedure_data() {
    // Fixed for each row, so a failing case comes back on the next run with the same library.
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("cases");
    QTest::addColumn<ClassDraw>("draw");

    // students 1..max, questions 1..max, full mark 1..max, share of full
    // marks 0, small full marks, decimals, levels, same scores for all
    QTest::newRow("whole marks, many ties")
        << 21u << 800 << ClassDraw{300, 9, 10, 0.1, false, 0, 10, false};
    // Three levels allow only four different scores per question, so in a large class many equal
    // scores lie on both sides of a group's edge.
    QTest::newRow("few levels, ties at the group edges")
        << 22u << 500 << ClassDraw{300, 9, 20, 0.1, false, 1, 3, false};
    QTest::newRow("one decimal") << 23u << 500 << ClassDraw{300, 9, 20, 0.1, false, 1, 200, false};
    // With 10000 levels a full mark of 100 can take every hundredth, which makes ties rare and the
    // sums prone to rounding.
    QTest::newRow("two decimals") << 24u << 400
                                  << ClassDraw{300, 9, 100, 0.05, false, 2, 10000, false};
    QTest::newRow("mixed decimals")
        << 25u << 400 << ClassDraw{300, 9, 30, 0.2, false, -1, 1000, false};
    // Covers the change in group size: up to three students give floor(0.81) = 0 or less than that
    // before rounding, four and five give 1. A class of one also has no variance.
    QTest::newRow("one to five students")
        << 26u << 600 << ClassDraw{5, 9, 10, 0.2, false, -1, 100, false};
    QTest::newRow("total full mark often 0")
        << 27u << 300 << ClassDraw{300, 3, 1, 0.3, true, 2, 100, false};
    // Deviations from the mean are then 0 or mere rounding error, which both procedures must carry
    // through in the same way.
    QTest::newRow("all students alike")
        << 28u << 200 << ClassDraw{300, 9, 10, 0.1, false, 1, 100, true};
}

// The fast procedure against the step-by-step one, every way of ordering,
// bit for bit; a second run on its own output changes nothing.
void TestItemStatistics::matches_the_step_by_step_procedure() {
    QFETCH(unsigned, seed);
    QFETCH(int, cases);
    QFETCH(ClassDraw, draw);

    // One generator serves all cases of a row, so a case depends on those before it and cannot be
    // drawn alone.
    std::mt19937 random(seed);
    for (int c = 0; c < cases; ++c) {
        const DrawnClass drawn = draw_class(random, draw);
        ExamState reference = exam_with(drawn.students, drawn.full_marks, drawn.total_full_mark);
        // Copied before the reference procedure runs, because that sorts the columns in place and
        // writes its results into the record.
        const ExamState ready = reference;
        // Needs freshly sized arrays: it does not clear values that it has no way to compute, so
        // no stale values are put in beforehand in this test.
        reference_item_statistics(reference);

        for (ScoreOrdering ordering : all_orderings) {
            const QString where = QStringLiteral("case %1 (%2 students, %3 questions, T %4), %5: ")
                                      .arg(c)
                                      .arg(drawn.students.size())
                                      .arg(drawn.full_marks.size())
                                      .arg(drawn.total_full_mark)
                                      .arg(ordering_name(ordering));
            // Each ordering starts from the unsorted record, so neither profits from the sorting
            // done by the other.
            ExamState fast = ready;
            // scores_only needs no copy of the scores at all.
            if (ordering == ScoreOrdering::scores_only)
                fast.sorted_scores.clear();
            QVERIFY(compute_item_statistics(fast, ordering));
            QString difference = result_difference(fast, reference);
            QVERIFY2(difference.isEmpty(), qPrintable(where + difference));
            // What happens to the score copy depends on the ordering: sort_columns must leave the
            // same sorted columns as the reference, while scores_only must leave the cleared copy
            // empty.
            switch (ordering) {
            case ScoreOrdering::sort_columns:
                difference = matrix_difference(u"sorted_scores"_s, fast.sorted_scores,
                                               reference.sorted_scores);
                break;
            case ScoreOrdering::scores_only:
                difference = fast.sorted_scores.empty() ? QString() : u"sorted_scores filled"_s;
                break;
            }
            QVERIFY2(difference.isEmpty(), qPrintable(where + difference));
            const QString not_finite = first_not_finite(fast);
            QVERIFY2(not_finite.isEmpty(), qPrintable(where + not_finite));

            // The second run starts from filled results and, for sort_columns, from sorted
            // columns. A sum that went on from its old value instead of starting at 0 would show
            // here.
            ExamState again = fast;
            QVERIFY(compute_item_statistics(again, ordering));
            difference = result_difference(again, fast);
            QVERIFY2(difference.isEmpty(), qPrintable(where + u"second run: "_s + difference));
        }
    }
}

void TestItemStatistics::refuses_what_does_not_fit_data() {
    // As constants these can be used in the lambdas below without being captured. That matters
    // because only a lambda without captures converts to the function pointer type Damage.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<Damage>("damage");
    // scores_only does not read sorted_scores, so spoiling only that is no fault.
    QTest::addColumn<bool>("only_sorted_scores");

    // Keeps the two counts but swaps in a record whose arrays were never sized, so the counts
    // promise more than the arrays hold.
    QTest::newRow("arrays never sized") << Damage([](ExamState& e) {
        ExamState fresh;
        fresh.question_count = e.question_count;
        fresh.student_count = e.student_count;
        e = fresh;
    }) << false;
    QTest::newRow("no students") << Damage([](ExamState& e) { e.student_count = 0; }) << false;
    QTest::newRow("no questions") << Damage([](ExamState& e) { e.question_count = 0; }) << false;
    QTest::newRow("negative student count")
        << Damage([](ExamState& e) { e.student_count = -1; }) << false;
    // The value itself still fits an int, but adding the extra slot 0 to it would not.
    QTest::newRow("count beyond an int")
        << Damage([](ExamState& e) { e.student_count = INT_MAX; }) << false;
    // The undamaged class has four students and two questions, so this count and the next are each
    // one too many.
    QTest::newRow("more students than sized")
        << Damage([](ExamState& e) { e.student_count = 5; }) << false;
    QTest::newRow("more questions than sized")
        << Damage([](ExamState& e) { e.question_count = 3; }) << false;
    QTest::newRow("a statistics array missing")
        << Damage([](ExamState& e) { e.difficulty = {}; }) << false;
    // A column for four students has five slots, counting slot 0; this one keeps three.
    QTest::newRow("a sorted column too short")
        << Damage([](ExamState& e) { e.sorted_scores[1].resize(3); }) << true;
    // Both copies are spoiled, so each ordering meets the NaN in the scores it reads.
    QTest::newRow("score not a number") << Damage([](ExamState& e) {
        e.scores[0][2] = nan;
        e.sorted_scores[0][2] = nan;
    }) << false;
    QTest::newRow("sorted score not a number")
        << Damage([](ExamState& e) { e.sorted_scores[1][1] = nan; }) << true;
    QTest::newRow("score infinite") << Damage([](ExamState& e) {
        e.scores[1][4] = inf;
        e.sorted_scores[1][4] = inf;
    }) << false;
    QTest::newRow("full mark not a number")
        << Damage([](ExamState& e) { e.full_marks[0] = nan; }) << false;
    // Negative infinity, so a test against the positive one alone would not be enough.
    QTest::newRow("question sum infinite")
        << Damage([](ExamState& e) { e.question_sum[1] = -inf; }) << false;
    // Slot 4 is the last student, so a check that stops one short would miss it.
    QTest::newRow("total infinite")
        << Damage([](ExamState& e) { e.sorted_totals[4] = inf; }) << false;
    QTest::newRow("mean not a number") << Damage([](ExamState& e) { e.mean_total = nan; }) << false;
    QTest::newRow("median not a number")
        << Damage([](ExamState& e) { e.median = std::numeric_limits<float>::quiet_NaN(); })
        << false;
}

void TestItemStatistics::refuses_what_does_not_fit() {
    QFETCH(Damage, damage);
    QFETCH(bool, only_sorted_scores);

    for (ScoreOrdering ordering : all_orderings) {
        ExamState exam = exam_with({{5, 1}, {2, 8}, {9, 4}, {7, 7}}, FullMarks{10, 10}, 20);
        // With 999 in every result before the call, a refusal that comes after some results were
        // already written shows up as a difference.
        fill_stale_outputs(exam);
        damage(exam);
        // Taken after the damage, so the comparison below measures only what the call itself
        // changed.
        const ExamState before = exam;

        // This ordering does not read the damaged copy, so the call has to succeed and leave that
        // copy exactly as it was, NaN or short column included.
        if (only_sorted_scores && ordering == ScoreOrdering::scores_only) {
            QVERIFY(compute_item_statistics(exam, ordering));
            QCOMPARE(
                matrix_difference(u"sorted_scores"_s, exam.sorted_scores, before.sorted_scores),
                QString());
            continue;
        }
        QVERIFY(!compute_item_statistics(exam, ordering));
        // Covers the results and the entered scores; the sorted copy is not part of that
        // comparison and gets its own check next.
        QCOMPARE(result_difference(exam, before), QString());
        QCOMPARE(matrix_difference(u"sorted_scores"_s, exam.sorted_scores, before.sorted_scores),
                 QString());
    }
}

QTEST_GUILESS_MAIN(TestItemStatistics)
#include "tst_item_statistics.moc"
