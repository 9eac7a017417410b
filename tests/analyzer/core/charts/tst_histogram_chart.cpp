/*
 * Draws exams with chosen totals through histogram_display_list and checks the lines, boxes and
 * texts in the list, without painting a picture. The helpers find items by position, so they rely
 * on the drawing order: frame, score labels, six grid labels each followed by its line, then ten
 * bars each followed by its count label. The chart measures 22 by 15 units with y growing
 * downward; the count axis runs from 13 for zero up to 1 at its top. Counts from count_score_bands
 * serve as a second view of the same totals, which the bar labels must match.
 */
#include "analyzer/core/charts/histogram_chart.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/band_counts.h"
#include "tests/analyzer/core/charts/chart_list_support.h"

#include <QTest>

#include <climits>
#include <limits>
#include <numeric>

using namespace quorvel;

namespace {

// Colours hold red in the lowest byte, then green, then blue; yellow is therefore FFFF and the
// blue used below FF0000.
constexpr std::uint32_t green = 0x0000FF00;
constexpr std::uint32_t yellow = 0x0000FFFF;

// The bar of band b and the count label written above it.
struct Bar {
    ChartBox box;
    ChartText label;
};

// The last 20 items are the bars, so band 1 of a 56-item list is at 36 and 37 and band 10 at 54
// and 55. The band must be 1 to 10; at() and std::get throw if the list is too short or an item is
// of another kind.
Bar bar_of(const ChartDisplayList& list, int band) {
    // Bars come last, each a box followed by its count label.
    const std::size_t at = list.items.size() - 20 + std::size_t(2 * (band - 1));
    return {std::get<ChartBox>(list.items.at(at)), std::get<ChartText>(list.items.at(at + 1))};
}

// The six grid labels at the left of the count axis.
QStringList grid_labels(const ChartDisplayList& list) {
    QStringList out;
    for (const ChartText& text : items_of<ChartText>(list)) {
        // The exact comparison picks out the axis labels by their position: score labels start at
        // x 1.1 and bar labels at 1.7.
        if (text.x == -0.1)
            out << text.text;
    }
    return out;
}

// The bands the drawing shows, as the pure count gives them.
QList<int> band_counts_of(const ExamState& exam) {
    // The counts are indexed by band number, while the returned list has band 1 at index 0.
    const BandCounts counts = count_score_bands(exam);
    QList<int> out;
    for (int b = 1; b <= 10; ++b)
        out << int(counts[std::size_t(b)]);
    return out;
}

// The count label above each bar, as a number.
QList<int> bar_labels(const ChartDisplayList& list) {
    // The labels have a space on both sides, which is trimmed before the conversion; a label that
    // is no number reads as 0.
    QList<int> out;
    for (int b = 1; b <= 10; ++b)
        out << bar_of(list, b).label.text.trimmed().toInt();
    return out;
}

} // namespace

// The histogram's display list over the bands of the current totals.
class TestHistogramChart : public QObject {
    Q_OBJECT
  private slots:
    void band_of_a_total_data();
    void band_of_a_total();
    void count_axis_scale_data();
    void count_axis_scale();
    void bar_height_data();
    void bar_height();
    void frame_and_score_labels();
    void drawing_shows_the_current_totals();
    void fill_style_data();
    void fill_style();
    void colours_follow_settings();
    void damaged_exam_data();
    void damaged_exam();
};

// Bands are ten marks wide and include their lower end, with no rounding: 89.99 stays in band 9. A
// total of 100 shares band 10 instead of opening an eleventh, and totals outside the scale go to
// the nearest end band.
void TestHistogramChart::band_of_a_total_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("band");
    QTest::newRow("90 opens band 10") << 90.0 << 10;
    QTest::newRow("99.9") << 99.9 << 10;
    QTest::newRow("exactly 100 in band 10") << 100.0 << 10;
    QTest::newRow("89.99 still band 9") << 89.99 << 9;
    QTest::newRow("89.5") << 89.5 << 9;
    QTest::newRow("10 opens band 2") << 10.0 << 2;
    QTest::newRow("9.99") << 9.99 << 1;
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("above the scale to band 10") << 105.0 << 10;
    QTest::newRow("far above the scale") << 250.0 << 10;
    QTest::newRow("below the scale to band 1") << -3.0 << 1;
}

void TestHistogramChart::band_of_a_total() {
    QFETCH(double, total);
    QFETCH(int, band);
    ExamState exam = exam_with_totals({total});
    const ChartDisplayList list = histogram_display_list(exam, ChartSettings{});

    QList<int> expected(10, 0);
    expected[band - 1] = 1;
    QCOMPARE(band_counts_of(exam), expected);
    // The one student's bar is 1.2 high (count axis 0..10) and labelled 1.
    const Bar bar = bar_of(list, band);
    // One student on an axis of 10 takes 1.2 of the 12 units, so the bar ends at 11.8 and its
    // label sits 1.2 higher, at 10.6.
    QCOMPARE(bar.box.y2, 13 - 1.2);
    QCOMPARE(bar.label.text, QStringLiteral(" 1 "));
    QCOMPARE(bar.label.y, 13 - 1.2 - 1.2);
}

// The axis ends at the next multiple of ten above the largest count, so a full ten already needs
// 20 and the tallest bar stays below the top. Five equal steps give the labels: a largest count of
// 20 makes the axis 0 to 30 in steps of 6.
void TestHistogramChart::count_axis_scale_data() {
    QTest::addColumn<int>("largest");
    QTest::addColumn<QStringList>("labels");
    const auto labels = [](int step) {
        QStringList out;
        for (int k = 0; k <= 5; ++k)
            out << QStringLiteral(" %1 ").arg(step * k);
        return out;
    };
    QTest::newRow("no students: 0..10") << 0 << labels(2);
    QTest::newRow("7: 0..10") << 7 << labels(2);
    QTest::newRow("9: 0..10") << 9 << labels(2);
    QTest::newRow("10: 0..20") << 10 << labels(4);
    QTest::newRow("20: 0..30") << 20 << labels(6);
    QTest::newRow("30: 0..40") << 30 << labels(8);
}

void TestHistogramChart::count_axis_scale() {
    QFETCH(int, largest);
    QFETCH(QStringList, labels);
    // All students get 45, so a single band holds them all and its count is the largest.
    ExamState exam = exam_with_totals(QList<double>(largest, 45.0));
    const ChartDisplayList list = histogram_display_list(exam, ChartSettings{});

    QCOMPARE(grid_labels(list), labels);
    // Each grid label sits 0.4 above its line; the lines run across the frame.
    int k = 0;
    // The loop stops one item early because each label is checked together with the item behind
    // it.
    for (std::size_t i = 0; i + 1 < list.items.size(); ++i) {
        const auto* text = std::get_if<ChartText>(&list.items[i]);
        if (!text || text->x != -0.1)
            continue;
        // The 12 units are split into five steps of 2.4, from 13 for label 0 up to 1 for the top
        // label.
        const double y = 13 - 12.0 * k / 5;
        QCOMPARE(text->y, y - 0.4);
        QCOMPARE(std::get<ChartLine>(list.items[i + 1]), (ChartLine{1.2, y, 21.5, y, 0x00FF0000}));
        ++k;
    }
    // Without this count the test would pass even if the loop found no label at all.
    QCOMPARE(k, 6);
}

void TestHistogramChart::bar_height_data() {
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("top");
    QTest::addColumn<QString>("label");
    // The axis for 20 students ends at 30, so the bar is 12 * 20 / 30 = 8 high and ends at 13 - 8
    // = 5.
    QTest::newRow("20 of 20 in one band") << QList<double>(20, 72.0) << 8 << 5.0 << " 20 ";
    // Ten students bring the axis to 20, so the bar takes half of the 12 units and ends at 7.
    QTest::newRow("10 of 10 in one band") << QList<double>(10, 72.0) << 8 << 7.0 << " 10 ";
    QTest::newRow("one student at 100") << QList<double>{100.0} << 10 << 11.8 << " 1 ";
    // An empty band still has its box, with no height, and a label 0.
    QTest::newRow("empty band on the axis") << QList<double>{100.0} << 3 << 13.0 << " 0 ";
}

void TestHistogramChart::bar_height() {
    QFETCH(QList<double>, totals);
    QFETCH(int, band);
    QFETCH(double, top);
    QFETCH(QString, label);
    ExamState exam = exam_with_totals(totals);
    const Bar bar = bar_of(histogram_display_list(exam, ChartSettings{}), band);

    // Bars are 1.5 wide and start 2 units apart. Band 10 ends at 21.1, just inside the frame's
    // right side at 21.5.
    QCOMPARE(bar.box.x1, 2 * band - 0.4);
    QCOMPARE(bar.box.y1, 13.0);
    QCOMPARE(bar.box.x2, 2 * band + 1.1);
    QCOMPARE(bar.box.y2, top);
    QCOMPARE(bar.label.text, label);
    QCOMPARE(bar.label.x, 2 * band - 0.3);
    QCOMPARE(bar.label.y, top - 1.2);
}

void TestHistogramChart::frame_and_score_labels() {
    ExamState exam = exam_with_totals({55});
    const ChartDisplayList list = histogram_display_list(exam, ChartSettings{});
    QCOMPARE(list.width_units, 22.0);
    QCOMPARE(list.height_units, 15.0);
    // Frame, 20 score labels, 6 grid labels and lines, 10 bars with labels.
    QCOMPARE(list.items.size(), std::size_t(4 + 20 + 12 + 20));

    const std::uint32_t blue = 0x00FF0000;
    // The sides are compared by index, so their order and direction count: down the left side,
    // along the bottom, up the right side and back along the top.
    const std::vector<ChartLine> frame{{1.2, 1, 1.2, 13, blue},
                                       {1.2, 13, 21.5, 13, blue},
                                       {21.5, 13, 21.5, 1, blue},
                                       {21.5, 1, 1.2, 1, blue}};
    for (std::size_t i = 0; i < frame.size(); ++i)
        QCOMPARE(std::get<ChartLine>(list.items[i]), frame[i]);

    // Two labels for each band, its lowest and highest whole mark; the last band ends at 100
    // because it takes in the full score.
    const QStringList numbers =
        QStringLiteral("0 9 10 19 20 29 30 39 40 49 50 59 60 69 70 79 80 89 "
                       "90 100")
            .split(QLatin1Char(' '));
    for (int i = 0; i < 20; ++i) {
        // The first four items are the frame, so the score labels begin at index 4.
        const ChartText& text = std::get<ChartText>(list.items[std::size_t(4 + i)]);
        QCOMPARE(text.text, QLatin1Char(' ') + numbers[i] + QLatin1Char(' '));
        QCOMPARE(text.x, i + 1.1);
        QCOMPARE(text.y, 13.2);
        QCOMPARE(text.point_size, 7.5);
    }
}

void TestHistogramChart::drawing_shows_the_current_totals() {
    ExamState exam = exam_with_totals({5, 15, 15, 95, 100});
    const ChartDisplayList first = histogram_display_list(exam, ChartSettings{});
    // 5 falls in band 1, both 15s in band 2, and 95 and 100 in band 10.
    const QList<int> expected{1, 2, 0, 0, 0, 0, 0, 0, 0, 2};
    QCOMPARE(band_counts_of(exam), expected);
    QCOMPARE(bar_labels(first), expected);

    // Counts recorded earlier, however stale, do not reach the picture.
    exam.band_counts.fill(99);
    const ChartDisplayList second = histogram_display_list(exam, ChartSettings{});
    QCOMPARE(second, first);

    // The bars follow the totals of the latest drawing.
    exam.totals[1] = 65;
    // Index 0 of the totals is a filler, so totals[1] is the first student; the change from 5 to
    // 65 moves one count from band 1 to band 7.
    const QList<int> moved{0, 2, 0, 0, 0, 0, 1, 0, 0, 2};
    QCOMPARE(band_counts_of(exam), moved);
    QCOMPARE(bar_labels(histogram_display_list(exam, ChartSettings{})), moved);
}

// The setting is a double that has to become one of the styles 0 to 7. Halves go to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4; values outside the range go to its nearer end, and a
// value that is not a number gives the default 5.
void TestHistogramChart::fill_style_data() {
    QTest::addColumn<double>("tianchong");
    QTest::addColumn<int>("style");
    QTest::newRow("solid") << 0.0 << 0;
    QTest::newRow("outline only") << 1.0 << 1;
    QTest::newRow("default") << 5.0 << 5;
    QTest::newRow("diagonal cross") << 7.0 << 7;
    QTest::newRow("half to even down") << 2.5 << 2;
    QTest::newRow("half to even up") << 3.5 << 4;
    QTest::newRow("not a half") << 4.6 << 5;
    QTest::newRow("below the range") << -1.0 << 0;
    QTest::newRow("above the range") << 9.0 << 7;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 5;
}

void TestHistogramChart::fill_style() {
    QFETCH(double, tianchong);
    QFETCH(int, style);
    ExamState exam = exam_with_totals({35, 45});
    ChartSettings settings;
    settings.tianchong = tianchong;
    const std::vector<ChartBox> boxes = items_of<ChartBox>(histogram_display_list(exam, settings));
    // There are ten boxes although only two bands have students, so the style is checked on empty
    // bars as well.
    QCOMPARE(boxes.size(), std::size_t(10));
    for (const ChartBox& box : boxes)
        QCOMPARE(box.fill_style, style);
}

void TestHistogramChart::colours_follow_settings() {
    ExamState exam = exam_with_totals({35, 45, 45});
    // The values go by position: the axis colour comes first and the chart colour second. Two
    // different colours are needed to notice a mix-up.
    const ChartSettings settings{green, yellow, 0};
    const ChartDisplayList list = histogram_display_list(exam, settings);

    // The axis colour draws frame, grid and every text; the chart colour only
    // the bars.
    for (const ChartLine& line : items_of<ChartLine>(list))
        QCOMPARE(line.colour, green);
    for (const ChartText& text : items_of<ChartText>(list))
        QCOMPARE(text.colour, green);
    for (const ChartBox& box : items_of<ChartBox>(list)) {
        QCOMPARE(box.outline, yellow);
        QCOMPARE(box.fill, yellow);
    }
}

void TestHistogramChart::damaged_exam_data() {
    QTest::addColumn<int>("student_count");
    QTest::addColumn<QList<double>>("totals");
    QTest::addColumn<int>("counted");
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("no students") << 0 << QList<double>{} << 0;
    // Only totals that exist are counted, so five claimed students with two totals give 2.
    QTest::newRow("count above the totals") << 5 << QList<double>{50, 60} << 2;
    QTest::newRow("fewer students than totals") << 2 << QList<double>{50, 60, 70} << 2;
    // A negative count is taken as no students.
    QTest::newRow("negative count") << -3 << QList<double>{50} << 0;
    // The count must not drive reading past the single total that is there.
    QTest::newRow("huge count") << INT_MAX << QList<double>{50} << 1;
    // Totals that are not finite still count as students and land in some band.
    QTest::newRow("totals not finite") << 3 << QList<double>{nan, inf, -inf} << 3;
}

void TestHistogramChart::damaged_exam() {
    QFETCH(int, student_count);
    QFETCH(QList<double>, totals);
    QFETCH(int, counted);
    ExamState exam = exam_with_totals(totals);
    // Set after the totals, to replace the matching count that exam_with_totals has filled in.
    exam.student_count = student_count;
    const ChartDisplayList list = histogram_display_list(exam, ChartSettings{});

    const QList<int> counts = band_counts_of(exam);
    // Only the sum is checked, which leaves open which band takes a total that is not a number.
    QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), counted);
    QCOMPARE(bar_labels(list), counts);
    // A total that is not finite must not get into the coordinates, where it could not be drawn.
    QVERIFY(all_finite(list));
    QCOMPARE(items_of<ChartBox>(list).size(), std::size_t(10));
}

QTEST_GUILESS_MAIN(TestHistogramChart)
#include "tst_histogram_chart.moc"
