/*
 * Checks the texts built from an ExamState, and the score band of a total, against expectations
 * worked out by hand. worked_class() gives each caller a fresh, filled record; the grid and
 * feature tests read it as it is or apply one Change to it first. No exam calculation runs in
 * between, so a Change alters just the stored fields it names and the rest may no longer agree
 * with them. The title and course line tests build their expected text from space counts, which
 * keeps the padding rules readable.
 */
#include "analyzer/core/texts/indicator_texts.h"
#include "analyzer/core/texts/score_band.h"

#include "analyzer/core/state/exam_state.h"

#include <QTest>

#include <functional>
#include <limits>

using namespace quorvel;

// The results window's texts: the indicator grid, the feature captions, the
// title and the course line, from a record filled by hand.
class TstIndicatorTexts : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls the slot ending in _data first and then runs its partner once for each row
    // added there. QFETCH finds a column by its name and type, so a renamed column or a changed
    // type has to be changed in both slots.
    void worked_class_grid_data();
    void worked_class_grid();
    void worked_class_features();
    void grid_cells_data();
    void grid_cells();
    void feature_values_data();
    void feature_values();
    void more_questions_than_rows_keep_the_whole_paper_row();
    void positions_and_tooltips();
    void title_data();
    void title();
    void fitted_title_data();
    void fitted_title();
    void course_line_data();
    void course_line();
    void score_bands_data();
    void score_bands();
};

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Four students, two questions with full marks 10 and 20:
//   question 1: 8, 6, 10, 4     question 2: 15, 12, 20, 9
//   totals 23, 18, 30, 13, mean 21, median 20.5
// and the statistics worked out by hand from these scores.
ExamState worked_class() {
    ExamState exam;
    exam.question_count = 2;
    exam.student_count = 4;
    // The arrays take their length from question_count, so the counts have to be set before this
    // call.
    exam.size_arrays();
    exam.full_marks = {10, 20};
    exam.total_full_mark = 30;
    exam.question_sum = {28, 56};
    exam.grand_sum = 84;
    exam.mean_total = 21;
    exam.median = 20.5f;
    // Sample variances, divided by n - 1 = 3. Question 1 has mean 7 and squared deviations 1 + 1 +
    // 9 + 9 = 20; question 2 has mean 14 and 1 + 4 + 36 + 25 = 66, which gives 22. The grid shows
    // their square roots, 2.582 and 4.690.
    exam.question_variance = {20.0 / 3, 22};
    // Difficulty is the share of the marks that was lost: 1 - 7/10 and 1 - 14/20 are both 0.3.
    // Discrimination, set below, is the gap between the best and the weakest student over the full
    // mark: (10 - 4)/10 = 0.6 and (20 - 9)/20 = 0.55.
    exam.difficulty = {0.3, 0.3};
    exam.discrimination = {0.6, 0.55};
    exam.paper_difficulty = 0.3;
    // Weighted by full mark this is 0.2 + 0.367 = 0.567, while the plain mean of the two questions
    // is 0.575. The two differ on purpose of the test: the grid's last row must show the first and
    // the 效度 caption the second, so a mix-up is noticed.
    exam.paper_discrimination = 0.6 * 10 / 30 + 0.55 * 20 / 30;
    exam.mean_discrimination = 0.575;
    exam.total_variance = 158.0 / 3;
    // Cronbach's alpha with k = 2 questions: k / (k - 1) = 2, times 1 - 28.667 / 52.667 = 0.456,
    // gives 0.911.
    exam.reliability = 2 * (1 - (20.0 / 3 + 22) / (158.0 / 3));
    // Pearson's skewness from mean and median: 3 * 0.5 / 7.257 = 0.207, positive because the mean
    // lies above the median.
    exam.skewness = 3 * (21 - 20.5) / std::sqrt(158.0 / 3);
    exam.max_total = 30;
    exam.min_total = 13;
    exam.score_range = 17;
    // Both rates are held as finished text and go into their captions unchanged, unlike the
    // numbers around them.
    exam.excellent_rate = QStringLiteral("25.0%");
    exam.pass_rate = QStringLiteral("75.0%");
    exam.fail_count = 1;
    return exam;
}

using Change = std::function<void(ExamState&)>;

} // namespace

// The macro specialises a template in Qt's global namespace, so it stands outside the unnamed
// namespace, and it comes before the first use of Change as a test column.
Q_DECLARE_METATYPE(Change)

void TstIndicatorTexts::worked_class_grid_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("headings") << 0 << QStringList{"",      "总得分", "平均分", "标准差",
                                                  "难 度", "区分度", "满分值"};
    QTest::newRow("question 1") << 1 << QStringList{"一题",  "28.0",  "7.00", "2.582",
                                                    "0.300", "0.600", "10"};
    QTest::newRow("question 2") << 2 << QStringList{"二题",  "56.0",  "14.00", "4.690",
                                                    "0.300", "0.550", "20"};
    const QStringList labels{"三题", "四题", "五题", "六题", "七题", "八题", "九题"};
    // The record has two questions, so these rows must hold empty strings in columns 1 to 6, not
    // zeros.
    for (int row = 3; row <= 9; ++row)
        QTest::addRow("row %d holds only its label", row)
            << row << QStringList{labels[row - 3], "", "", "", "", "", ""};
    QTest::newRow("whole paper") << 10 << QStringList{"全卷",  "84.0",  "21.00", "7.257",
                                                      "0.300", "0.567", "30"};
}

void TstIndicatorTexts::worked_class_grid() {
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    const GridTexts grid = indicator_grid_texts(worked_class());
    QCOMPARE(QStringList(grid[row].begin(), grid[row].end()), expected);
}

void TstIndicatorTexts::worked_class_features() {
    const std::array<QString, 11> captions = feature_captions(worked_class());
    const QStringList expected{"最高分：30",    "最低分：13",    "全 距：17",   "平均分：21.00",
                               "优秀率：25.0%", "及格率：75.0%", "不及格：1",   "信 度：0.911",
                               "效 度：0.575",  "偏态值：0.207", "中位数：20.5"};
    QCOMPARE(QStringList(captions.begin(), captions.end()), expected);
}

// Single cells of the worked class after one change.
void TstIndicatorTexts::grid_cells_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // A ratio to a full mark of 0 has no value, so both ratios are unset by hand along with the
    // mark. The sum does not depend on the full mark and must stay visible.
    const Change zero_full_mark = [](ExamState& e) {
        e.full_marks[1] = 0;
        e.difficulty[1].unset();
        e.discrimination[1].unset();
    };
    QTest::newRow("full mark 0: difficulty empty") << zero_full_mark << 2 << 4 << "";
    QTest::newRow("full mark 0: discrimination empty") << zero_full_mark << 2 << 5 << "";
    QTest::newRow("full mark 0: full mark empty") << zero_full_mark << 2 << 6 << "";
    QTest::newRow("full mark 0: sum still shown") << zero_full_mark << 2 << 1 << "56.0";

    // Two students: no high and low groups, every discrimination is 0.
    const Change two_students = [](ExamState& e) {
        e.discrimination = {0.0, 0.0};
        e.paper_discrimination = 0;
    };
    QTest::newRow("two students: question discrimination") << two_students << 1 << 5 << "0.000";
    QTest::newRow("two students: paper discrimination") << two_students << 10 << 5 << "0.000";

    // A variance of 0 is a real result and is written "0.000". Empty cells are kept for values
    // that are unset or not finite.
    const Change all_equal = [](ExamState& e) {
        e.question_variance = {0.0, 0.0};
        e.total_variance = 0;
    };
    QTest::newRow("all equal: question deviation") << all_equal << 1 << 3 << "0.000";
    QTest::newRow("all equal: paper deviation") << all_equal << 10 << 3 << "0.000";

    // The record stores no mean for a single question; the cell comes from question_sum and
    // student_count, 28 / 4 = 7.00. Without students there is no such mean.
    const Change no_students = [](ExamState& e) { e.student_count = 0; };
    QTest::newRow("no students: no question mean") << no_students << 1 << 2 << "";
    QTest::newRow("one student: variance 0/0")
        << Change([](ExamState& e) { e.question_variance[0] = not_a_number; }) << 1 << 3 << "";
    QTest::newRow("infinite sum") << Change([](ExamState& e) { e.question_sum[0] = inf; }) << 1 << 1
                                  << "";
    QTest::newRow("infinite sum: no mean")
        << Change([](ExamState& e) { e.question_sum[0] = inf; }) << 1 << 2 << "";
    QTest::newRow("infinite paper variance")
        << Change([](ExamState& e) { e.total_variance = inf; }) << 10 << 3 << "";
    QTest::newRow("unset paper difficulty")
        << Change([](ExamState& e) { e.paper_difficulty.unset(); }) << 10 << 4 << "";
    QTest::newRow("unset question variance")
        << Change([](ExamState& e) { e.question_variance[0].unset(); }) << 1 << 3 << "";
    // Under this pattern a zero leaves no digit at all, whereas the sum pattern ###0.0 keeps one
    // before the point, as the 0.25 row below shows.
    QTest::newRow("total full mark 0 under ###")
        << Change([](ExamState& e) { e.total_full_mark = 0; }) << 10 << 6 << "";
    // The values 12345.25, 0.25 and 12.5 are exact in binary, so these rows are true ties. They
    // are expected to round away from zero, to 12345.3, 0.3 and 13; rounding half to even would
    // give 12345.2, 0.2 and 12.
    QTest::newRow("large sum keeps its digits")
        << Change([](ExamState& e) { e.question_sum[0] = 12345.25; }) << 1 << 1 << "12345.3";
    QTest::newRow("sum below 1 under ###0.0")
        << Change([](ExamState& e) { e.question_sum[0] = 0.25; }) << 1 << 1 << "0.3";
    QTest::newRow("negative difficulty")
        << Change([](ExamState& e) { e.difficulty[0] = -0.25; }) << 1 << 4 << "-0.250";
    QTest::newRow("fractional full mark under ##")
        << Change([](ExamState& e) { e.full_marks[0] = 12.5; }) << 1 << 6 << "13";
    // question_count stays at 2 while the arrays are empty, so the grid has to check the length of
    // an array before it reads from it and cannot rely on the count.
    QTest::newRow("arrays never sized") << Change([](ExamState& e) {
        e.question_sum.clear();
        e.full_marks.clear();
        e.difficulty.clear();
    }) << 1 << 1 << "";
}

void TstIndicatorTexts::grid_cells() {
    QFETCH(Change, change);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    ExamState exam = worked_class();
    change(exam);
    QCOMPARE(indicator_grid_texts(exam)[row][column], expected);
}

void TstIndicatorTexts::feature_values_data() {
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("label");
    QTest::addColumn<QString>("expected");

    QTest::newRow("median of 70 and 75")
        << Change([](ExamState& e) { e.median = 72.5f; }) << 10 << "中位数：72.5";
    // The median is a float. Widened to double, 80.3f is about 80.300003, so its text has to be
    // made at single precision to read 80.3.
    QTest::newRow("median not exact in single precision")
        << Change([](ExamState& e) { e.median = 80.3f; }) << 10 << "中位数：80.3";
    QTest::newRow("fractional highest total")
        << Change([](ExamState& e) { e.max_total = 87.5; }) << 0 << "最高分：87.5";
    QTest::newRow("all equal: reliability")
        << Change([](ExamState& e) { e.reliability = 0; }) << 7 << "信 度：0.000";
    QTest::newRow("all equal: skew")
        << Change([](ExamState& e) { e.skewness = 0; }) << 9 << "偏态值：0.000";
    QTest::newRow("negative skew")
        << Change([](ExamState& e) { e.skewness = -0.4567; }) << 9 << "偏态值：-0.457";
    QTest::newRow("mean with two decimals")
        << Change([](ExamState& e) { e.mean_total = 2.0 / 3; }) << 3 << "平均分：0.67";
    QTest::newRow("fails beyond a thousand")
        << Change([](ExamState& e) { e.fail_count = 1234; }) << 6 << "不及格：1234";
    QTest::newRow("rates as stored")
        << Change([](ExamState& e) { e.pass_rate = "66.67%"; }) << 5 << "及格率：66.67%";
    // Both totals have one decimal, so the range is shown to one decimal and the stray binary
    // digits of the subtraction vanish. In the next row 90.25 has two decimals, so two are kept:
    // 29.75.
    QTest::newRow("range 80.3 - 72.5 without the subtraction's noise") << Change([](ExamState& e) {
        e.max_total = 40.1 + 40.2;
        e.min_total = 72.5;
        e.score_range = e.max_total - e.min_total;
    }) << 2 << "全 距：7.8";
    QTest::newRow("range to the more decimals of the two totals") << Change([](ExamState& e) {
        e.max_total = 90.25;
        e.min_total = 60.5;
        e.score_range = e.max_total - e.min_total;
    }) << 2 << "全 距：29.75";
    // The label and its colon remain when there is no value; just the part after the colon is
    // empty. The rows below expect the same for values that are not finite.
    QTest::newRow("unset range shows no value")
        << Change([](ExamState& e) { e.score_range.unset(); }) << 2 << "全 距：";
    QTest::newRow("unset reliability shows no value")
        << Change([](ExamState& e) { e.reliability.unset(); }) << 7 << "信 度：";
    QTest::newRow("not-a-number skew shows no value")
        << Change([](ExamState& e) { e.skewness = not_a_number; }) << 9 << "偏态值：";
    QTest::newRow("infinite median shows no value")
        << Change([](ExamState& e) { e.median = float(inf); }) << 10 << "中位数：";
    QTest::newRow("infinite highest total shows no value")
        << Change([](ExamState& e) { e.max_total = inf; }) << 0 << "最高分：";
}

void TstIndicatorTexts::feature_values() {
    QFETCH(Change, change);
    QFETCH(int, label);
    QFETCH(QString, expected);
    ExamState exam = worked_class();
    change(exam);
    QCOMPARE(feature_captions(exam)[label], expected);
}

// A record with more questions than the grid has rows writes rows 1 to 9
// and leaves the whole-paper row to the whole paper.
void TstIndicatorTexts::more_questions_than_rows_keep_the_whole_paper_row() {
    ExamState exam = worked_class();
    exam.question_count = 12;
    // The arrays must grow to twelve before the loop writes to index 11.
    exam.size_arrays();
    for (int k = 0; k < 12; ++k) {
        exam.question_sum[k] = 100 + k;
        exam.full_marks[k] = 10;
    }
    const GridTexts grid = indicator_grid_texts(exam);
    // Row 9 shows question 9, index 8, so 108. Question 10 with its sum of 109 would fall on row
    // 10 and overwrite the paper's 84.0 if the rows were not limited.
    QCOMPARE(grid[9][1], QStringLiteral("108.0"));
    QCOMPARE(grid[10][0], QStringLiteral("全卷"));
    QCOMPARE(grid[10][1], QStringLiteral("84.0"));
}

void TstIndicatorTexts::positions_and_tooltips() {
    // Each number from 1 to 11 occurs once. The last entry is 5, so the entries before it skip
    // that number and go from 4 straight to 6.
    const std::array<int, 11> positions = feature_positions();
    QCOMPARE(QList<int>(positions.begin(), positions.end()),
             (QList<int>{1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 5}));
    QCOMPARE(reliability_tooltip, QStringView(u"大于0.5能体现考生真实水平"));
    QCOMPARE(validity_tooltip, QStringView(u"大于0.4认为可以有效实现考试目标"));
    QCOMPARE(skew_tooltip,
             QStringView(u"小于1基本符合正态分布。负偏态时分数集向高分端；反之亦反。"));
}

void TstIndicatorTexts::title_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<int>("spaces");

    // The run of spaces is 24 minus half the name's length, with the half rounded to even, and
    // never below 0. Three characters give 24 - 2 = 22, five also give 24 - 2 = 22, and seven give
    // 24 - 4 = 20. Fifty would give -1 and are held at 0.
    QTest::newRow("empty name") << "" << 24;
    QTest::newRow("1 character: half 0.5 goes to 0") << "语" << 24;
    QTest::newRow("3 characters: half 1.5 goes to 2") << "C语言" << 22;
    QTest::newRow("4 characters") << "高等数学" << 22;
    QTest::newRow("5 characters: half 2.5 goes to 2") << "大学物理学" << 22;
    QTest::newRow("7 characters: half 3.5 goes to 4") << "数据结构与算法" << 20;
    QTest::newRow("48 characters") << QString(48, u'课') << 0;
    QTest::newRow("49 characters: half 24.5 goes to 24") << QString(49, u'课') << 0;
    QTest::newRow("50 characters: no negative run") << QString(50, u'课') << 0;
    QTest::newRow("200 characters") << QString(200, u'课') << 0;
}

void TstIndicatorTexts::title() {
    QFETCH(QString, course);
    QFETCH(int, spaces);
    const QString expected = QString(spaces, u' ') + u'《' + course + QStringLiteral("》Quorvel");
    const QString title = results_title(course);
    QCOMPARE(title, expected);
    // The leading spaces count as full characters: 22 spaces, the two brackets, a name of 4 and
    // the 7 letters make 35 characters, or 13891.5 twips.
    QCOMPARE(results_title_width_twips(title), title.size() * 396.9);
}

// Measured one unit per character, so the widths are the lengths.
void TstIndicatorTexts::fitted_title_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<double>("available");
    QTest::addColumn<QString>("expected");
    // This character takes two UTF-16 units, so QString counts it as length 2 and a cut at the
    // wrong unit would split it.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    QTest::newRow("short name keeps its place")
        << "高等数学" << 100.0 << QString(22, u' ') + QStringLiteral("《高等数学》Quorvel");
    QTest::newRow("exactly fitting keeps every space")
        << "高等数学" << 35.0 << QString(22, u' ') + QStringLiteral("《高等数学》Quorvel");
    // The full title would be 15 spaces + 18 + 9 = 42 long. Dropping 12 spaces brings it to the 30
    // available, so 3 spaces stay and the name is untouched.
    QTest::newRow("long name drops only the spaces it must")
        << QString(18, u'课') << 30.0
        << QString(3, u' ') + u'《' + QString(18, u'课') + QStringLiteral("》Quorvel");
    // With every space gone the title is still 39 long. Brackets and ending take 9 and the
    // ellipsis 1, which leaves 10 of the 20 for the name.
    QTest::newRow("longer name is cut short")
        << QString(30, u'课') << 20.0 << u'《' + QString(10, u'课') + QStringLiteral("…》Quorvel");
    // Of the 15 units 10 are taken by the fixed parts and the ellipsis. The 5 left hold two whole
    // characters; the odd unit stays unused.
    QTest::newRow("a character outside the BMP is never halved")
        << clef.repeated(12) << 15.0 << u'《' + clef.repeated(2) + QStringLiteral("…》Quorvel");
}

void TstIndicatorTexts::fitted_title() {
    QFETCH(QString, course);
    QFETCH(double, available);
    QFETCH(QString, expected);
    const auto length = [](const QString& text) { return double(text.size()); };
    QCOMPARE(fitted_results_title(course, length, available), expected);
}

void TstIndicatorTexts::course_line_data() {
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("teacher");
    QTest::addColumn<double>("students");
    QTest::addColumn<QString>("expected");

    // s1 and s3 are 15 minus the longer of the two names, s2 is 15 minus the class name alone, and
    // none goes below 0. With a class name of 2 and a teacher of 6 that is 9, 13 and 9; with a
    // teacher of 18 it is 0, 13 and 0.
    const auto line = [](const QString& class_name, int s1, const QString& count, int s2,
                         const QString& teacher, int s3) {
        return QStringLiteral("专业年级：") + class_name + QString(s1, u' ') +
               QStringLiteral("考生人数：") + count + QString(s2, u' ') +
               QStringLiteral("任课教师：") + teacher + QString(s3, u' ') +
               QStringLiteral("考试时间：2024年6月");
    };
    QTest::newRow("class name longer")
        << "计算机2301"
        << "王老师" << 45.0 << line("计算机2301", 8, "45", 8, "王老师", 8);
    QTest::newRow("teacher longer")
        << "数学"
        << "欧阳丽华老师" << 30.0 << line("数学", 9, "30", 13, "欧阳丽华老师", 9);
    QTest::newRow("equally long") << "物理21"
                                  << "张三丰老" << 8.0
                                  << line("物理21", 11, "8", 11, "张三丰老", 11);
    QTest::newRow("both empty") << ""
                                << "" << 1.0 << line("", 15, "1", 15, "", 15);
    QTest::newRow("15 characters: no spaces")
        << QString(15, u'班') << "李" << 100.0 << line(QString(15, u'班'), 0, "100", 0, "李", 0);
    QTest::newRow("class name beyond 15: no negative runs")
        << QString(20, u'班') << "李" << 45.0 << line(QString(20, u'班'), 0, "45", 0, "李", 0);
    QTest::newRow("teacher beyond 15: second run kept")
        << "数学" << QString(18, u'师') << 45.0 << line("数学", 0, "45", 13, QString(18, u'师'), 0);
}

void TstIndicatorTexts::course_line() {
    QFETCH(QString, class_name);
    QFETCH(QString, teacher);
    QFETCH(double, students);
    QFETCH(QString, expected);
    ExamState exam;
    exam.class_name = class_name;
    exam.teacher = teacher;
    exam.student_count = students;
    exam.exam_time = QStringLiteral("2024年6月");
    QCOMPARE(results_course_line(exam), expected);
}

void TstIndicatorTexts::score_bands_data() {
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("band");

    // Bands are ten marks wide and include their lower edge, so 9.99 is in band 1 and 10 in band
    // 2. Totals outside the scale go to the nearest end band and not-a-number goes to band 1. The
    // 1e308 rows matter because converting such a double straight to int is undefined.
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("9.99") << 9.99 << 1;
    QTest::newRow("10") << 10.0 << 2;
    QTest::newRow("89.5") << 89.5 << 9;
    QTest::newRow("89.99") << 89.99 << 9;
    QTest::newRow("90") << 90.0 << 10;
    QTest::newRow("99.5") << 99.5 << 10;
    QTest::newRow("exactly 100") << 100.0 << 10;
    QTest::newRow("above 100") << 100.5 << 10;
    QTest::newRow("far above 100") << 1e308 << 10;
    QTest::newRow("below 0") << -0.5 << 1;
    QTest::newRow("far below 0") << -1e308 << 1;
    QTest::newRow("infinite") << inf << 10;
    QTest::newRow("not a number") << not_a_number << 1;
}

void TstIndicatorTexts::score_bands() {
    QFETCH(double, total);
    QFETCH(int, band);
    QCOMPARE(score_band(total), band);
}

// The tests run without a GUI application, which works because the fitted title gets its text
// measure as a function.
QTEST_GUILESS_MAIN(TstIndicatorTexts)
#include "tst_indicator_texts.moc"
