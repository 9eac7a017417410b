/*
 * Writes a grade summary to two sheets of one workbook and saves it once, after both are filled.
 * Each sheet has a heading row, the classes in their given order and then the grade's row, if
 * there is one. Figures that are absent leave their cells empty, so later columns do not shift.
 * The chart on the first sheet refers to cells by position, so it depends on the column order and
 * on the classes starting right below the headings.
 */
#include "analyzer/core/office/grade_summary_workbook.h"

#include "common/whole_file.h"
#include "platform/sheet/workbook_writer.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString classes_sheet_name = QStringLiteral("班级对比");
const QString questions_sheet_name = QStringLiteral("题目对比");
const QColor red(0xff, 0x00, 0x00);

const QString two_places = QStringLiteral("0.00");
const QString three_places = QStringLiteral("0.000");
// The format multiplies by 100 for display only: a stored 0.85 shows as 85.00%, so rates must be
// passed as shares from 0 to 1.
const QString percent = QStringLiteral("0.00%");

// Columns of "班级对比".
enum Column {
    // The values count from 0 and must match the order of class_comparison_headings(), which is
    // written by index. note_column has to stay last, because the loop that sets the figure
    // columns' widths stops just before it.
    name_column,
    students_column,
    mean_column,
    deviation_column,
    median_column,
    max_column,
    min_column,
    pass_column,
    excellent_column,
    fail_column,
    reliability_column,
    difficulty_column,
    discrimination_column,
    sem_column,
    skewness_column,
    kurtosis_column,
    note_column,
};

// A missing value is left as an empty cell, not written as 0, which would read as a real result.
void write_optional(WorkbookWriter& book, int sheet, CellRef cell, const std::optional<double>& v,
                    const QString& number_format, CellFormat format = {}) {
    if (v)
        book.write_number(sheet, cell, *v, number_format, format);
}

void write_class_row(WorkbookWriter& book, int sheet, int row, const SummaryRow& r) {
    book.write_text(sheet, {row, name_column}, r.name);
    if (!r.note.isEmpty())
        book.write_text(sheet, {row, note_column}, r.note);
    // The name and note are already written, so a refused class keeps its row and shows the
    // reason, while its figures stay blank.
    if (r.refused)
        return;
    book.write_number(sheet, {row, students_column}, r.students);
    write_optional(book, sheet, {row, mean_column}, r.mean_total, two_places);
    write_optional(book, sheet, {row, deviation_column}, r.standard_deviation, two_places);
    write_optional(book, sheet, {row, median_column}, r.median, QString());
    write_optional(book, sheet, {row, max_column}, r.max_total, QString());
    write_optional(book, sheet, {row, min_column}, r.min_total, QString());
    write_optional(book, sheet, {row, pass_column}, r.pass_rate, percent);
    write_optional(book, sheet, {row, excellent_column}, r.excellent_rate, percent);
    // A count of 0 is a result and is written; only an absent count leaves the cell empty.
    if (r.fail_count)
        book.write_number(sheet, {row, fail_column}, *r.fail_count);
    write_optional(book, sheet, {row, reliability_column}, r.reliability, three_places);
    write_optional(book, sheet, {row, difficulty_column}, r.paper_difficulty, three_places);
    write_optional(book, sheet, {row, discrimination_column}, r.paper_discrimination, three_places);
    write_optional(book, sheet, {row, sem_column}, r.sem, two_places);
    write_optional(book, sheet, {row, skewness_column}, r.skewness_g1, three_places);
    write_optional(book, sheet, {row, kurtosis_column}, r.kurtosis_g2, three_places);
}

// The class means as columns and the pass rates as a line, one category per
// class row; a refused class leaves a gap.
ColumnChart means_chart(int class_rows) {
    ColumnChart chart;
    // The ranges cover the class rows alone: three classes give rows 1 to 3, and the grade in row
    // 4 stays out of the chart. class_rows must be at least 1, or the range would end above its
    // start.
    chart.categories = {{1, name_column}, {class_rows, name_column}};
    chart.values = {{1, mean_column}, {class_rows, mean_column}};
    chart.series_name = QStringLiteral("平均分");
    chart.line_values = CellRange{{1, pass_column}, {class_rows, pass_column}};
    chart.line_series_name = QStringLiteral("及格率");
    // Means are scores but pass rates are shares, so the line's axis gets its own format, showing
    // 0.5 as 50%.
    chart.line_axis_number_format = QStringLiteral("0%");
    chart.title = QStringLiteral("各班平均分与及格率");
    // With three classes the grade is in row 4 and the chart starts in row 6, leaving row 5 blank
    // between them.
    chart.anchor = {class_rows + 3, 0};
    // Room for a label per class, but no wider than the table above it, so
    // that the printed page is not made smaller by the chart.
    chart.size = QSize(std::clamp(40 * class_rows, 640, 1600), 360);
    chart.category_font_size = 9;
    chart.value_font_size = 9;
    return chart;
}

void fill_class_sheet(WorkbookWriter& book, const GradeSummary& summary) {
    const int sheet = book.add_sheet(classes_sheet_name);
    const QStringList headings = class_comparison_headings();
    for (int c = 0; c < headings.size(); ++c)
        book.write_text(sheet, {0, c}, headings[c]);
    book.set_column_width(sheet, name_column, 16);
    for (int c = students_column; c < note_column; ++c)
        book.set_column_width(sheet, c, 10);
    book.set_column_width(sheet, note_column, 48);
    int row = 1;
    for (const SummaryRow& r : summary.classes)
        write_class_row(book, sheet, row++, r);
    // After the loop row is the one just below the last class, so the grade follows without a gap.
    if (summary.grade)
        write_class_row(book, sheet, row, *summary.grade);
    // Without classes there is no row to plot, and means_chart could not form a valid range.
    if (!summary.classes.empty())
        book.add_column_chart(sheet, means_chart(int(summary.classes.size())));
    book.set_a4_one_page_wide(sheet);
    book.keep_every_digit(sheet);
}

void write_question_row(WorkbookWriter& book, int sheet, int row, const SummaryRow& r) {
    book.write_text(sheet, {row, 0}, r.name);
    // The length of difficulty decides how many questions are written; discrimination values
    // beyond it are not shown.
    for (std::size_t k = 0; k < r.difficulty.size(); ++k) {
        // flagged may be shorter than difficulty, so the index is checked first; a question
        // without an entry counts as not flagged.
        const bool flagged = k < r.flagged.size() && r.flagged[k];
        CellFormat format;
        if (flagged)
            format.font_colour = red;
        // Each question takes two neighbouring columns after the name: k = 0 uses 1 and 2, k = 2
        // uses 5 and 6. fill_question_sheet repeats this formula for the headings, so the two must
        // change together.
        const int column = 1 + 2 * int(k);
        write_optional(book, sheet, {row, column}, r.difficulty[k], three_places, format);
        if (k < r.discrimination.size())
            write_optional(book, sheet, {row, column + 1}, r.discrimination[k], three_places,
                           format);
    }
}

void fill_question_sheet(WorkbookWriter& book, const GradeSummary& summary) {
    const int sheet = book.add_sheet(questions_sheet_name);
    // The class with the most questions sets the number of heading pairs. With classes of 20 and
    // 25 questions there are 25 pairs, and the shorter row simply ends early.
    std::size_t questions = 0;
    for (const SummaryRow& r : summary.classes)
        questions = std::max(questions, r.difficulty.size());
    book.write_text(sheet, {0, 0}, QStringLiteral("班级"));
    book.set_column_width(sheet, 0, 16);
    for (std::size_t k = 0; k < questions; ++k) {
        const int column = 1 + 2 * int(k);
        // k counts from 0 but the headings number the questions from 1.
        book.write_text(sheet, {0, column}, QStringLiteral("第%1题难度").arg(k + 1));
        book.write_text(sheet, {0, column + 1}, QStringLiteral("第%1题区分度").arg(k + 1));
        book.set_column_width(sheet, column, 10);
        book.set_column_width(sheet, column + 1, 11);
    }
    int row = 1;
    for (const SummaryRow& r : summary.classes)
        write_question_row(book, sheet, row++, r);
    if (summary.grade)
        write_question_row(book, sheet, row, *summary.grade);
    book.set_a4_one_page_wide(sheet);
    book.keep_every_digit(sheet);
}

} // namespace

// One heading for each Column value, in the same order; an entry added in one place only would put
// figures under the wrong heading.
QStringList class_comparison_headings() {
    return {QStringLiteral("班级"),       QStringLiteral("人数"),   QStringLiteral("平均分"),
            QStringLiteral("标准差"),     QStringLiteral("中位数"), QStringLiteral("最高分"),
            QStringLiteral("最低分"),     QStringLiteral("及格率"), QStringLiteral("优秀率"),
            QStringLiteral("不及格人数"), QStringLiteral("信度"),   QStringLiteral("试卷难度"),
            QStringLiteral("区分度"),     QStringLiteral("标准误"), QStringLiteral("偏度"),
            QStringLiteral("峰度"),       QStringLiteral("说明")};
}

Status write_grade_summary_workbook(const GradeSummary& summary, const QString& path) {
    WorkbookWriter book;
    fill_class_sheet(book, summary);
    fill_question_sheet(book, summary);

    // The status of the save is returned unchanged, so its error text reaches the caller without a
    // prefix.
    return book.save(path, PendingFile::Target::replace);
}

} // namespace quorvel
