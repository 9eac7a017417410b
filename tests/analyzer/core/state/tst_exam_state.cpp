/*
 * Checks the exam record when fresh, after size_arrays() and after a second call of it. The counts
 * are set first, size_arrays() builds the arrays from them, and the tests then fill the arrays by
 * hand. Scores, totals and ranks must outlive another sizing, while the per-question statistics
 * must fall back to unset. Unset is a state of OptionalNumber that reads as 0 in arithmetic and
 * comparison, so is_set() is needed to tell it apart.
 */
#include "analyzer/core/state/exam_state.h"

#include <QTest>

using namespace quorvel;

// The exam record: what starts unset and what survives re-sizing.
class TestExamState : public QObject {
    Q_OBJECT

  private slots:
    void starts_unset();
    void sizing_makes_the_arrays();
    void resizing_keeps_data_and_unsets_statistics();
    void unset_statistic_reads_zero();
};

void TestExamState::starts_unset() {
    const ExamState exam;
    QCOMPARE(exam.question_count, 0.0);
    QCOMPARE(exam.student_count, 0.0);
    QCOMPARE(exam.total_full_mark, std::int16_t(0));
    QVERIFY(exam.course_name.isEmpty());
    QVERIFY(exam.cause_text.isEmpty());
    QVERIFY(exam.pass_rate.isEmpty());
    // A computed zero would pass this line too; only the is_set() check below shows that nothing
    // was stored.
    QCOMPARE(double(exam.reliability), 0.0);
    QVERIFY(!exam.reliability.is_set());
    for (std::int16_t count : exam.band_counts)
        QCOMPARE(count, std::int16_t(0));
    QVERIFY(exam.scores.empty());
    QVERIFY(!exam.arrays_sized);
}

void TestExamState::sizing_makes_the_arrays() {
    ExamState exam;
    exam.question_count = 3;
    exam.student_count = 4;
    exam.size_arrays();
    QCOMPARE(exam.scores.size(), std::size_t(3));
    QCOMPARE(exam.scores[2].size(), std::size_t(5)); // students 1 to 4
    QCOMPARE(exam.sorted_scores[0].size(), std::size_t(5));
    // Arrays with one entry per question have no spare slot, unlike those indexed by student: 3
    // against 4 + 1 = 5.
    QCOMPARE(exam.full_marks.size(), std::size_t(3));
    QCOMPARE(exam.question_sum.size(), std::size_t(3));
    QCOMPARE(exam.totals.size(), std::size_t(5));
    QCOMPARE(exam.sorted_totals.size(), std::size_t(5));
    QCOMPARE(exam.ranks[0].size(), std::size_t(5));
    QCOMPARE(exam.ranks[1].size(), std::size_t(5));
    QCOMPARE(exam.difficulty.size(), std::size_t(3));
    QCOMPARE(exam.low_mean.size(), std::size_t(3));
    // The last student of the second question: new slots start at zero.
    QCOMPARE(exam.scores[1][4], 0.0);
    QVERIFY(exam.arrays_sized);
}

void TestExamState::resizing_keeps_data_and_unsets_statistics() {
    ExamState exam;
    exam.question_count = 2;
    exam.student_count = 3;
    exam.size_arrays();
    exam.full_marks = {40, 60};
    exam.scores[1][3] = 55.5;
    exam.sorted_scores[1][3] = 55.5;
    exam.question_sum[0] = 70;
    exam.totals[2] = 87.5;
    exam.sorted_totals[3] = 90;
    exam.ranks[0][1] = 90;
    exam.ranks[1][1] = 1;
    // Pointers let one loop change the arrays themselves, not copies. Question 0 gets 0.42, which
    // cannot be mistaken for the 0 of an unset value.
    for (auto* values : {&exam.discrimination, &exam.question_variance, &exam.difficulty,
                         &exam.high_mean, &exam.low_mean})
        (*values)[0] = 0.42;

    exam.size_arrays(); // the score-entry window comes back after an analysis

    QCOMPARE(exam.full_marks, (std::vector<double>{40, 60}));
    QCOMPARE(exam.scores[1][3], 55.5);
    QCOMPARE(exam.sorted_scores[1][3], 55.5);
    QCOMPARE(exam.question_sum[0], 70.0);
    QCOMPARE(exam.totals[2], 87.5);
    QCOMPARE(exam.sorted_totals[3], 90.0);
    QCOMPARE(exam.ranks[0][1], 90.0f);
    QCOMPARE(exam.ranks[1][1], 1.0f);
    for (auto* values : {&exam.discrimination, &exam.question_variance, &exam.difficulty,
                         &exam.high_mean, &exam.low_mean}) {
        // The arrays keep one entry per question, yet the 0.42 is gone.
        QCOMPARE(values->size(), std::size_t(2));
        QVERIFY(!(*values)[0].is_set());
    }
}

void TestExamState::unset_statistic_reads_zero() {
    OptionalNumber value;
    QCOMPARE(value + 1.5, 1.5);
    QVERIFY(value < 0.1);
    value = 0.25;
    QVERIFY(value.is_set());
    QCOMPARE(double(value), 0.25);
    // Unsetting must also hide the 0.25 stored before.
    value.unset();
    QCOMPARE(double(value), 0.0);
}

QTEST_GUILESS_MAIN(TestExamState)
#include "tst_exam_state.moc"
