/*
 * Checks how count_score_bands() sorts exam totals into ten score bands and how
 * record_band_counts() stores the result in the exam. The first test feeds a table of totals to
 * the counting function and confirms that the stored counts stay untouched. The second records the
 * counts three times, the last time after a total has changed, to show that old counts are
 * replaced and not added to. Slot 0 of the band array belongs to no band and is expected to be 0.
 */
#include "analyzer/core/stats/band_counts.h"

#include "analyzer/core/state/exam_state.h"

#include <QList>
#include <QTest>

#include <limits>

using namespace quorvel;

namespace {

ExamState exam_with_totals(const QList<double>& totals) {
    ExamState exam;
    exam.student_count = double(totals.size());
    // Totals are numbered from 1, so a placeholder fills slot 0 before the given totals follow.
    exam.totals.assign(1, 0.0);
    exam.totals.insert(exam.totals.end(), totals.begin(), totals.end());
    return exam;
}

QList<int> bands_1_to_10(const BandCounts& counts) {
    QList<int> out;
    // Starts at 1 because slot 0 is no band; the tests check that slot separately.
    for (std::size_t b = 1; b <= 10; ++b)
        out << int(counts[b]);
    return out;
}

QList<int> recorded(const ExamState& exam) {
    QList<int> out;
    for (std::size_t b = 1; b <= 10; ++b)
        out << int(exam.band_counts[b]);
    return out;
}

} // namespace

// The band counts of the totals, and their record in the exam for the
// chart workbook.
class TestBandCounts : public QObject {
    Q_OBJECT
  private slots:
    void counts_of_totals_data();
    void counts_of_totals();
    void recording_counts_afresh();
};

void TestBandCounts::counts_of_totals_data() {
    QTest::addColumn<int>("student_count");
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<QList<int>>("counts");
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("no students") << 0 << QList<double>{} << QList<int>(10, 0);
    // A lower edge belongs to its own band: 0 and 9.99 fall in band 1, 10 in band 2, 50 in band 6,
    // 89.99 in band 9. Band 10 also takes the top score, so 90, 99.9 and 100 give 3.
    QTest::newRow("band edges") << 8 << QList<double>{0, 9.99, 10, 89.99, 90, 99.9, 100, 50}
                                << QList<int>{2, 1, 0, 0, 0, 1, 0, 0, 1, 3};
    QTest::newRow("off the scale to the end bands")
        << 4 << QList<double>{-3, 105, 250, nan} << QList<int>{2, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    QTest::newRow("whole class in one band")
        << 20 << QList<double>(20, 72.5) << QList<int>{0, 0, 0, 0, 0, 0, 0, 20, 0, 0};
    // Only totals[1..N] count: a count beyond the totals reads no further
    // than the totals that exist.
    QTest::newRow("count above the totals")
        << 5 << QList<double>{50, 60} << QList<int>{0, 0, 0, 0, 0, 1, 1, 0, 0, 0};
    QTest::newRow("fewer students than totals")
        << 1 << QList<double>{50, 60} << QList<int>{0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
}

void TestBandCounts::counts_of_totals() {
    QFETCH(int, student_count);
    QFETCH(QList<double>, totals);
    QFETCH(QList<int>, counts);
    ExamState exam = exam_with_totals(totals);
    exam.student_count = student_count;
    exam.band_counts.fill(7); // a count recorded earlier is not read
    const BandCounts bands = count_score_bands(exam);
    QCOMPARE(bands[0], std::int64_t(0));
    QCOMPARE(bands_1_to_10(bands), counts);
    QCOMPARE(recorded(exam), QList<int>(10, 7));
}

void TestBandCounts::recording_counts_afresh() {
    ExamState exam = exam_with_totals({5, 15, 15, 95, 100});
    exam.band_counts.fill(99);
    record_band_counts(exam);
    const QList<int> expected{1, 2, 0, 0, 0, 0, 0, 0, 0, 2};
    QCOMPARE(recorded(exam), expected);
    QCOMPARE(int(exam.band_counts[0]), 0);

    record_band_counts(exam);
    QCOMPARE(recorded(exam), expected);

    // The record follows the totals of the latest count.
    exam.totals[1] = 65;
    // Total 1 went from 5 to 65, so band 1 drops to 0 and band 7 gains one.
    record_band_counts(exam);
    QCOMPARE(recorded(exam), (QList<int>{0, 2, 0, 0, 0, 0, 1, 0, 0, 2}));
}

QTEST_GUILESS_MAIN(TestBandCounts)
#include "tst_band_counts.moc"
