/*
 * Feeds exam states with made-up totals to line_chart_display_list and checks the returned lines
 * and texts by position, colour and wording, so nothing is painted. The helpers pick items out of
 * the list by geometry and colour, which works as long as the settings keep the axis, the polyline
 * and the pass line apart. Heights grow downward: a score s sits at y = 11 - s / 10, so 100 is at
 * 1 and 0 is at 11, on the student axis. Qt Test runs a slot ending in _data first and then its
 * partner once per row.
 */
#include "analyzer/core/charts/line_chart.h"

#include "analyzer/core/state/exam_state.h"
#include "tests/analyzer/core/charts/chart_list_support.h"

#include <QTest>

#include <limits>

using namespace quorvel;

namespace {

// The lowest byte holds red and the next one green, so yellow, 0xFFFF, is both at full strength.
constexpr std::uint32_t red = 0x000000FF;
constexpr std::uint32_t green = 0x0000FF00;
constexpr std::uint32_t yellow = 0x0000FFFF;
// Distance between neighbouring students in chart units: student i has a tick at r + w * i, where
// r is the margin. With 40 students the ticks span 40 * w = 34.8933 of the 40 units of width.
constexpr double w = 0.872332112;

// Settings whose two colours differ from each other and from the pass line.
const ChartSettings distinct{green, yellow, 5};

// Totals between 40 and 99 that don't repeat for up to 60 students, because 37 and 60 share no
// factor. The first four are 40, 77, 54 and 91.
QList<double> totals_of(int students) {
    QList<double> out;
    for (int i = 0; i < students; ++i)
        out << 40 + (i * 37) % 60;
    return out;
}

// Lines in the axis colour from the student axis up to the given height.
std::vector<ChartLine> ticks_up_to(const ChartDisplayList& list, double top) {
    std::vector<ChartLine> out;
    for (const ChartLine& line : items_of<ChartLine>(list)) {
        // The coordinates are compared exactly, and the list must have been drawn with green as
        // the axis colour. The score axis is vertical too, but it starts at y 0, so the test on y1
        // leaves it out.
        if (line.colour == green && line.y1 == 11 && line.y2 == top && line.x1 == line.x2)
            out.push_back(line);
    }
    return out;
}

std::vector<ChartLine> lines_in(const ChartDisplayList& list, std::uint32_t colour) {
    std::vector<ChartLine> out;
    for (const ChartLine& line : items_of<ChartLine>(list)) {
        if (line.colour == colour)
            out.push_back(line);
    }
    return out;
}

// Keeps the order of the list, which callers rely on when they index the result by student or by
// label.
std::vector<ChartText> texts_where(const ChartDisplayList& list, auto&& keep) {
    std::vector<ChartText> out;
    for (const ChartText& text : items_of<ChartText>(list)) {
        if (keep(text))
            out.push_back(text);
    }
    return out;
}

std::vector<ChartText> stars(const ChartDisplayList& list) {
    return texts_where(list, [](const ChartText& t) { return t.text == QStringLiteral("*"); });
}

// The horizontal reference line in the given colour and the label at its end.
struct ReferenceLine {
    ChartLine line;
    ChartText label;
};

// Relies on the label being the item right after its line; std::get throws if another kind of item
// follows. The student axis is horizontal and starts at the margin as well, but it runs to the
// full width instead of stopping one margin short, so it isn't mistaken for a reference line.
ReferenceLine reference_line(const ChartDisplayList& list, std::uint32_t colour) {
    for (std::size_t i = 0; i + 1 < list.items.size(); ++i) {
        const auto* line = std::get_if<ChartLine>(&list.items[i]);
        // The width in units equals the number of students, so it can be passed where the margin
        // function takes a student count.
        const double r = line_chart_margin(int(list.width_units));
        if (line && line->colour == colour && line->y1 == line->y2 && line->x1 == r &&
            line->x2 == list.width_units - r)
            return {*line, std::get<ChartText>(list.items[i + 1])};
    }
    // With no match both members are value-initialised, so callers recognise a line that wasn't
    // drawn by its empty label text.
    return {};
}

} // namespace

// The line chart's display list.
class TestLineChart : public QObject {
    Q_OBJECT
  private slots:
    void no_students_no_chart_data();
    void no_students_no_chart();
    void student_axis_data();
    void student_axis();
    void forty_students_layout();
    void score_axis();
    void mean_line_data();
    void mean_line();
    void pass_line_data();
    void pass_line();
    void point_height_data();
    void point_height();
    void totals_not_finite();
    void colours_follow_settings();
};

void TestLineChart::no_students_no_chart_data() {
    QTest::addColumn<int>("student_count");
    QTest::addColumn<QList<double>>("totals");
    QTest::newRow("none") << 0 << QList<double>{};
    QTest::newRow("none with a total") << 0 << QList<double>{50};
    QTest::newRow("negative") << -3 << QList<double>{50};
    QTest::newRow("count without totals") << 5 << QList<double>{};
}

void TestLineChart::no_students_no_chart() {
    QFETCH(int, student_count);
    QFETCH(QList<double>, totals);
    ExamState exam = exam_with_totals(totals);
    // Set after the totals so that the count and the list can disagree, as in the rows with 0 or
    // -3 students and one total.
    exam.student_count = student_count;
    QCOMPARE(line_chart_display_list(exam, ChartSettings{}), ChartDisplayList{});
}

void TestLineChart::student_axis_data() {
    QTest::addColumn<int>("students");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("segments");
    QTest::newRow("one student") << 1 << QStringList{" 0 "} << 0;
    QTest::newRow("five") << 5 << QStringList{" 0 ", " 5 "} << 4;
    QTest::newRow("seven") << 7 << QStringList{" 0 ", " 5 "} << 6;
    QTest::newRow("forty")
        << 40
        << QStringLiteral(" 0 | 5 | 10 | 15 | 20 | 25 | 30 | 35 | 40 ").split(QLatin1Char('|'))
        << 39;
}

void TestLineChart::student_axis() {
    QFETCH(int, students);
    QFETCH(QStringList, labels);
    QFETCH(int, segments);
    ExamState exam = exam_with_totals(totals_of(students));
    // A mean of 70 puts its label at y 4, and a full mark of 100 puts the pass label at y 5. A
    // zero for either would give y 11, where the label would be picked up among the student
    // numbers below.
    exam.mean_total = 70; // reference labels away from the student axis
    exam.total_full_mark = 100;
    const ChartDisplayList list = line_chart_display_list(exam, distinct);
    const double n = students;
    const double r = line_chart_margin(students);
    QCOMPARE(list.width_units, n);
    QCOMPARE(list.height_units, 12.0);

    // Every fifth student from 0 is numbered under a long tick.
    const auto numbered = texts_where(list, [](const ChartText& t) { return t.y == 11; });
    const auto long_ticks = ticks_up_to(list, 10.5);
    // A failed QCOMPARE leaves the test function, so these two size checks also keep the indexing
    // in the loop within bounds.
    QCOMPARE(int(numbered.size()), labels.size());
    QCOMPARE(long_ticks.size(), numbered.size());
    for (int k = 0; k < labels.size(); ++k) {
        QCOMPARE(numbered[std::size_t(k)].text, labels[k]);
        // The number is shifted left of its tick by n / 40. For 40 students that is 1 unit, so the
        // last label (k = 8) sits at 2.5534 - 1 + 40 * w = 36.4467.
        QVERIFY(near(numbered[std::size_t(k)].x, r - n / 40 + w * 5 * k));
        QVERIFY(near(long_ticks[std::size_t(k)].x1, r + w * 5 * k));
    }

    // One short tick and one star per student, one segment between neighbours.
    const auto short_ticks = ticks_up_to(list, 10.7);
    // Students 5, 10 and so on have a short tick as well as the long one, so the count is the full
    // number of students. Student 0 is only an origin and has no short tick.
    QCOMPARE(int(short_ticks.size()), students);
    for (int i = 1; i <= students; ++i)
        QVERIFY(near(short_ticks[std::size_t(i - 1)].x1, r + w * i));
    QCOMPARE(int(stars(list).size()), students);
    QCOMPARE(int(lines_in(list, yellow).size()), segments);
}

void TestLineChart::forty_students_layout() {
    ExamState exam = exam_with_totals(totals_of(40));
    exam.mean_total = 70;
    exam.total_full_mark = 100;
    const ChartDisplayList list = line_chart_display_list(exam, distinct);
    const double r = line_chart_margin(40);
    // Values written with four decimals are compared with a tolerance of 1e-4, since rounding
    // alone can be off by 5e-5.
    QVERIFY(near(r, 2.5534, 1e-4));

    // Axes and arrow heads come first.
    const std::vector<ChartLine> axes{{r, 0, r, 11, green},
                                      {r, 0, r - 0.4, 0.5, green},
                                      {r, 0, r + 0.4, 0.5, green},
                                      {r, 11, 40, 11, green},
                                      {40, 11, 40 - r + 1.2, 11.2, green},
                                      {40, 11, 40 - r + 1.2, 10.8, green}};
    // Fixes the drawing order as well as the coordinates: the first six items must be these lines
    // in this sequence.
    for (std::size_t i = 0; i < axes.size(); ++i)
        QCOMPARE(std::get<ChartLine>(list.items[i]), axes[i]);
    QVERIFY(near(axes[4].x2, 38.6466, 1e-4));

    // The reference lines end at the last student.
    const ReferenceLine mean = reference_line(list, green);
    // 40 - r = 37.4466, while the last student's tick is at r + 40 * w = 37.4467, so the two agree
    // within the tolerance.
    QVERIFY(near(mean.line.x2, 37.4466, 1e-4));
    QCOMPARE(mean.label.x, mean.line.x2);

    // Index 10 is the first student number because ten texts, as many as the score axis has
    // labels, come before it.
    QVERIFY(near(items_of<ChartText>(list)[10].x, r - 1.0)); // label of student 0
    const auto star = stars(list);
    QVERIFY(near(star.front().x, r - 0.5167 + w, 1e-4));
    QVERIFY(near(star.back().x, r - 0.5167 + 40 * w, 1e-4));
    // The polyline's vertices sit 0.1 left of the ticks.
    const ChartLine first = lines_in(list, yellow).front();
    QVERIFY(near(first.x1, r - 0.1 + w));
    QVERIFY(near(first.x2, r - 0.1 + 2 * w));
}

void TestLineChart::score_axis() {
    ExamState exam = exam_with_totals(totals_of(20));
    const ChartDisplayList list = line_chart_display_list(exam, distinct);
    const double r = line_chart_margin(20);
    // The score labels are the texts with a negative x, left of the picture's edge; the count of
    // ten checks that nothing else falls there.
    const auto labels = texts_where(list, [](const ChartText& t) { return t.x < 0; });
    QCOMPARE(labels.size(), std::size_t(10));
    for (int i = 1; i <= 10; ++i) {
        const ChartText& label = labels[std::size_t(i - 1)];
        QCOMPARE(label.text, QStringLiteral(" %1 ").arg(10 * i));
        QCOMPARE(label.x, i == 10 ? -0.2 : -0.1); // the wider 100 further left
        // Each label is 0.4 above its tick: 100 has its tick at y 1 and its text at y 0.6. Stars
        // are raised by the same amount over their points.
        QCOMPARE(label.y, 10.6 - i);
        QCOMPARE(label.point_size, 7.2);
    }
    int ticks = 0;
    for (const ChartLine& line : items_of<ChartLine>(list)) {
        // The tick length grows with the student count, here 20 * 0.01586324 = 0.3172648. The
        // comparison is exact, so the end must be computed to the same double. The counter also
        // supplies the expected height, so the ticks must come in order from 10 up to 100.
        if (line.x1 == r && line.y1 == line.y2 && line.x2 == r + 0.01586324 * 20) {
            ++ticks;
            QCOMPARE(line.y1, 11.0 - ticks);
        }
    }
    QCOMPARE(ticks, 10);
}

void TestLineChart::mean_line_data() {
    QTest::addColumn<double>("mean");
    QTest::addColumn<QString>("label");
    QTest::newRow("72.5 to even 72") << 72.5 << " 72 ";
    QTest::newRow("73.5 to even 74") << 73.5 << " 74 ";
    QTest::newRow("72.51 up") << 72.51 << " 73 ";
    QTest::newRow("whole") << 60.0 << " 60 ";
}

void TestLineChart::mean_line() {
    QFETCH(double, mean);
    QFETCH(QString, label);
    ExamState exam = exam_with_totals(totals_of(10));
    exam.mean_total = mean;
    const ChartDisplayList list = line_chart_display_list(exam, distinct);
    // The pass line has the same extent but is red, so asking for green finds the mean line.
    const ReferenceLine line = reference_line(list, green);
    const double r = line_chart_margin(10);
    // The line stays at the unrounded mean and only the label is rounded: 72.5 is drawn at y 3.75
    // but reads 72.
    QCOMPARE(line.line,
             (ChartLine{r, (100 - mean) / 10 + 1, 10 - r, (100 - mean) / 10 + 1, green}));
    QCOMPARE(line.label.text, label);
    QCOMPARE(line.label.x, 10 - r);
    QCOMPARE(line.label.y, line.line.y1);
}

void TestLineChart::pass_line_data() {
    QTest::addColumn<int>("full_mark");
    QTest::addColumn<double>("y");
    QTest::addColumn<QString>("label");
    QTest::newRow("full mark 100") << 100 << 5.0 << " 60 ";
    // The pass mark is 60 percent of the full mark: 150 gives 90, and (100 - 90) / 10 + 1 = 2. A
    // full mark of 91 gives 54.6, which keeps its decimal, unlike the mean's label.
    QTest::newRow("full mark 150") << 150 << 2.0 << " 90 ";
    QTest::newRow("full mark 91") << 91 << 5.54 << " 54.6 ";
    QTest::newRow("no full mark") << 0 << 11.0 << " 0 ";
}

void TestLineChart::pass_line() {
    QFETCH(int, full_mark);
    QFETCH(double, y);
    QFETCH(QString, label);
    ExamState exam = exam_with_totals(totals_of(10));
    exam.total_full_mark = std::int16_t(full_mark);
    // Red for the chart colour too, so only the pass line's own colour shows.
    const ChartDisplayList list = line_chart_display_list(exam, ChartSettings{green, red, 5});
    const ReferenceLine line = reference_line(list, red);
    QVERIFY(near(line.line.y1, y));
    QCOMPARE(line.line.y2, line.line.y1);
    QCOMPARE(line.label.text, label);
    // Only the line is red; its label takes the axis colour.
    QCOMPARE(line.label.colour, green);
}

void TestLineChart::point_height_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("y");
    QTest::newRow("100 at the top label") << 100.0 << 1.0;
    QTest::newRow("0 on the student axis") << 0.0 << 11.0;
    QTest::newRow("87.5") << 87.5 << 2.25;
    // Heights aren't clamped to the picture: 115 gives 11 - 11.5 = -0.5, and -5 gives 11.5.
    QTest::newRow("above 110 left above the picture") << 115.0 << -0.5;
    QTest::newRow("below 0 left below the axis") << -5.0 << 11.5;
}

void TestLineChart::point_height() {
    QFETCH(double, total);
    QFETCH(double, y);
    // A second total is needed because a single student produces no polyline segment whose start
    // could be read.
    ExamState exam = exam_with_totals({total, 50});
    const ChartDisplayList list = line_chart_display_list(exam, distinct);
    QCOMPARE(lines_in(list, yellow).front().y1, y);
    QCOMPARE(stars(list).front().y, y - 0.4);
}

void TestLineChart::totals_not_finite() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    ExamState exam =
        exam_with_totals({50, 60, nan, 70, std::numeric_limits<double>::infinity(), 80, 90});
    exam.mean_total = nan;
    exam.total_full_mark = 100;
    const ChartDisplayList list = line_chart_display_list(exam, distinct);

    QVERIFY(all_finite(list));
    // Seven totals less the NaN and the infinity leave five stars; the other students keep their
    // places.
    QCOMPARE(stars(list).size(), std::size_t(5));
    // Only 50-60 and 80-90 have finite ends.
    QCOMPARE(lines_in(list, yellow).size(), std::size_t(2));
    // No mean line without a mean; the pass line stays.
    QCOMPARE(reference_line(list, green).label.text, QString());
    QCOMPARE(reference_line(list, red).label.text, QStringLiteral(" 60 "));
}

void TestLineChart::colours_follow_settings() {
    ExamState exam = exam_with_totals(totals_of(12));
    exam.mean_total = 66;
    exam.total_full_mark = 120;
    const ChartDisplayList list = line_chart_display_list(exam, distinct);

    // Axes, ticks and the mean line in the axis colour, the polyline in the
    // chart colour, one pass line in red.
    QCOMPARE(lines_in(list, yellow).size(), std::size_t(11));
    QCOMPARE(lines_in(list, red).size(), std::size_t(1));
    // The 12 lines that aren't green are the 11 polyline segments between 12 students and the one
    // pass line.
    QCOMPARE(lines_in(list, green).size(), items_of<ChartLine>(list).size() - 12);
    for (const ChartText& text : items_of<ChartText>(list))
        QCOMPARE(text.colour, green);
    for (const ChartText& star : stars(list))
        QCOMPARE(star.text, QStringLiteral("*"));
}

// A display list is plain data, so no GUI application is needed. The moc include below is required
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestLineChart)
#include "tst_line_chart.moc"
