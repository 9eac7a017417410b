/*
 * Turns the cells of a score table into a GradeSheet, or into a refusal that says where and why.
 * read_grade_sheet reads a file within limits and passes its grid to grade_sheet_from_grid, which
 * runs a LayoutReader once. That reader works out the columns from the cells, copies the scores,
 * may then take the last column as an unnamed total, and settles the full marks at the end. The
 * order matters: read_scores notes the full-mark row that read_full_marks uses later, and the
 * question count is final only between the two.
 */
#include "analyzer/core/sheets/grade_sheet.h"

#include "analyzer/core/scorefile/score_file.h"
#include "common/number_text.h"
#include "common/numeric.h"
#include "platform/sheet/sheet_file.h"

#include <QDir>

#include <cmath>

namespace quorvel {

namespace {

const QString full_mark_name = QStringLiteral("满分");

// A row's total counts as its question sum within this.
constexpr double total_tolerance = 1e-9;

// The whole trimmed text must equal a name, so a heading such as "总分(100)" does not match 总分.
bool is_one_of(const QString& text, std::initializer_list<const char16_t*> names) {
    const QString key = text.trimmed();
    for (const char16_t* name : names)
        if (key.compare(QString::fromUtf16(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool is_identifier_heading(const QString& text) {
    return is_one_of(text, {u"学号", u"考号", u"姓名", u"序号", u"id", u"name"});
}

bool is_total_heading(const QString& text) {
    return is_one_of(text, {u"总分", u"合计", u"总成绩", u"total"});
}

// Rows may be shorter than the widest one. A column past the row's end gives one shared default
// cell, which lives as long as the program, so the reference stays valid.
const GridCell& cell_at(const GridRow& row, int column) {
    static const GridCell empty;
    return std::size_t(column) < row.cells.size() ? row.cells[std::size_t(column)] : empty;
}

// A cell of another kind gives an empty text, so a number in column 0 matches neither a heading
// nor 满分.
QString text_at(const GridRow& row, int column) {
    const GridCell& cell = cell_at(row, column);
    return cell.kind == GridCell::Kind::text ? cell.text.trimmed() : QString();
}

// A number, or a text that counts as numeric (a number saved as text).
std::optional<double> number_in(const GridCell& cell) {
    if (cell.kind == GridCell::Kind::number)
        return cell.number;
    if (cell.kind == GridCell::Kind::text && counts_as_numeric(cell.text))
        return numeric_value(cell.text);
    return std::nullopt;
}

// number_in turns down dates, booleans and errors, so they count as plain text here, while a "85"
// saved as text does not.
bool is_plain_text(const GridCell& cell) {
    return !cell.is_empty() && !number_in(cell);
}

bool is_full_mark_row(const GridRow& row) {
    return text_at(row, 0) == full_mark_name;
}

QString quoted(const QString& text) {
    constexpr qsizetype shown = 20;
    return text.size() <= shown ? QStringLiteral("“%1”").arg(text)
                                : QStringLiteral("“%1…”").arg(text.left(shown));
}

// Why a cell holds no score; empty when it holds one.
QString not_a_score(const GridCell& cell, const QString& what) {
    // Must pass exactly the cells for which number_in has a value: read_scores dereferences
    // number_in without a test once this returns an empty text. Both therefore use
    // counts_as_numeric for texts.
    switch (cell.kind) {
    case GridCell::Kind::empty:
        return QStringLiteral("是空的，缺少%1").arg(what);
    case GridCell::Kind::date:
        return QStringLiteral("是日期，不是%1").arg(what);
    case GridCell::Kind::boolean:
        return QStringLiteral("是逻辑值（TRUE 或 FALSE），不是%1").arg(what);
    case GridCell::Kind::error:
        // Both values go into one arg call, so a "%2" inside the cell's own text is not replaced
        // in turn.
        return QStringLiteral("是错误值%1，不是%2").arg(cell.text, what);
    case GridCell::Kind::text:
        return counts_as_numeric(cell.text)
                   ? QString()
                   : QStringLiteral("的%1不是数字").arg(quoted(cell.text.trimmed()));
    case GridCell::Kind::number:
        return QString();
    }
    return QString();
}

// Takes a cell of whatever kind and never refuses: a student with a blank identifier is still
// imported, with an empty text.
QString identifier_of(const GridCell& cell) {
    switch (cell.kind) {
    case GridCell::Kind::number:
        return general_text(cell.number);
    case GridCell::Kind::text:
        return cell.text.trimmed();
    case GridCell::Kind::date:
        // A date that carries no text falls back to its number.
        return cell.text.isEmpty() ? general_text(cell.number) : cell.text;
    case GridCell::Kind::boolean:
        return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case GridCell::Kind::error:
        return cell.text;
    case GridCell::Kind::empty:
        break;
    }
    return QString();
}

// How the sheet's columns are used.
struct Layout {
    int header_rows = 0; // 0 or 1
    // 1 when column 0 holds identifiers, otherwise 0.
    int first_question = 0;
    int question_end = 0;       // one past the last question column
    std::optional<int> total;   // the total column, when the sheet has one
    bool total_by_name = false; // found by its heading, so checked row by row
};

// Good for one read() only: m_full_mark_row outlasts the call, so a second run would refuse the
// same 满分 row as a repeat. The grid and options are held by reference and must outlive the reader.
class LayoutReader {
  public:
    LayoutReader(const SheetGrid& grid, const GradeSheetOptions& options, const QString& file)
        : m_grid(grid), m_options(options), m_file(file) {}

    Result<GradeSheet> read();

  private:
    Failure refused(const QString& reason) const {
        return failure(
            QStringLiteral("成绩表“%1”，工作表“%2”：%3。").arg(m_file, m_grid.sheet_name, reason));
    }
    Failure refused_at(CellRef cell, const QString& reason) const {
        return refused(QStringLiteral("单元格%1%2").arg(a1_name(cell), reason));
    }

    Layout find_layout() const;
    std::optional<Failure> read_scores(const Layout& layout, GradeSheet& sheet);
    std::optional<Failure> read_full_marks(const Layout& layout, GradeSheet& sheet);

    const SheetGrid& m_grid;
    const GradeSheetOptions& m_options;
    QString m_file;
    // Points into m_grid.rows; set by read_scores, and null while no 满分 row has been met.
    const GridRow* m_full_mark_row = nullptr;
};

// Needs at least one row, which read() checks first. The result is provisional, since an unnamed
// total column can be told only after the scores are read.
Layout LayoutReader::find_layout() const {
    const std::vector<GridRow>& rows = m_grid.rows;
    const GridRow& first = rows.front();
    Layout layout;
    // A header has a heading for the identifiers, a heading for a score
    // column, or no number at all.
    bool header = is_identifier_heading(text_at(first, 0));
    if (!header && !is_full_mark_row(first)) {
        bool numbers = false;
        // Column 0 is left out of the text test because a student's name may stand there: "张三, 8,
        // 15" is no header, while "班级, 第1题" is one. The loop may stop early, as numbers no longer
        // matters once header is true.
        for (std::size_t c = 0; c < first.cells.size() && !header; ++c) {
            header = c > 0 && is_plain_text(first.cells[c]);
            numbers = numbers || number_in(first.cells[c]).has_value();
        }
        header = header || !numbers;
    }
    layout.header_rows = header ? 1 : 0;

    // Without a known heading, a single 满分 or plain text in column 0 below the header is enough to
    // make it the identifier column. A column of numbers alone is then read as scores.
    bool identifiers = header && is_identifier_heading(text_at(first, 0));
    for (std::size_t r = std::size_t(layout.header_rows); r < rows.size() && !identifiers; ++r)
        identifiers = is_full_mark_row(rows[r]) || is_plain_text(cell_at(rows[r], 0));
    layout.first_question = identifiers ? 1 : 0;

    int width = 0;
    // The widest row sets the width, so a shorter student row is later refused for its missing
    // score instead of being read as complete.
    for (const GridRow& row : rows)
        width = std::max(width, int(row.cells.size()));
    layout.question_end = std::max(width, layout.first_question);
    // At least one question column must remain before the total. For 姓名, 第1题, 第2题, 总分 the width is
    // 4, so the total is column 3 and the questions are columns 1 and 2. For 姓名, 总分 the test 1 > 1
    // fails, and 总分 is read as a question.
    if (header && width - 1 > layout.first_question &&
        is_total_heading(text_at(first, width - 1))) {
        layout.total = width - 1;
        layout.total_by_name = true;
        layout.question_end = width - 1;
    }
    return layout;
}

std::optional<Failure> LayoutReader::read_scores(const Layout& layout, GradeSheet& sheet) {
    const int questions = layout.question_end - layout.first_question;
    // Each column starts with the unused element 0, so the pushes below put student i at index i.
    sheet.columns.assign(std::size_t(questions), std::vector<double>(1, 0.0));
    for (std::size_t r = std::size_t(layout.header_rows); r < m_grid.rows.size(); ++r) {
        const GridRow& row = m_grid.rows[r];
        if (is_full_mark_row(row)) {
            // row.row counts from 0, hence the + 1 in the messages.
            if (m_full_mark_row)
                return refused(QStringLiteral("第%1行又是满分行，第%2行已给出满分")
                                   .arg(row.row + 1)
                                   .arg(m_full_mark_row->row + 1));
            // Only noted here, wherever it stands among the students. Its cells wait until the
            // question columns are final, and are not read at all when the options give full
            // marks.
            m_full_mark_row = &row;
            continue;
        }
        // Tested before the row is added, so student 99999 is accepted and the next one refused.
        if (sheet.students == grade_sheet_max_students)
            return refused(QStringLiteral("第%1行：学生超过%2名，无法导入")
                               .arg(row.row + 1)
                               .arg(grade_sheet_max_students));
        double sum = 0;
        for (int c = layout.first_question; c < layout.question_end; ++c) {
            const GridCell& cell = cell_at(row, c);
            if (const QString why = not_a_score(cell, QStringLiteral("得分")); !why.isEmpty())
                return refused_at(CellRef{row.row, c}, why);
            const double score = *number_in(cell);
            sheet.columns[std::size_t(c - layout.first_question)].push_back(score);
            sum += score;
        }
        if (layout.total_by_name) {
            const GridCell& cell = cell_at(row, *layout.total);
            // A blank total is accepted; one that is filled in must be a number and agree with the
            // scores.
            if (!cell.is_empty()) {
                const CellRef at{row.row, *layout.total};
                if (const QString why = not_a_score(cell, QStringLiteral("总分")); !why.isEmpty())
                    return refused_at(at, why);
                const double total = *number_in(cell);
                // Written as a negated <= so that a NaN difference is refused too. Scores 8 and 15
                // pass with a total of 23 and fail with 24.
                if (!(std::fabs(total - sum) <= total_tolerance))
                    return refused(QStringLiteral("第%1行：总分为%2（单元格%3），各题得分之和为%4，"
                                                  "两者不符")
                                       .arg(row.row + 1)
                                       .arg(general_text(total), a1_name(at), general_text(sum)));
            }
        }
        // An empty text is added even without an identifier column, which keeps identifiers at one
        // entry per student.
        sheet.identifiers << (layout.first_question > 0 ? identifier_of(cell_at(row, 0))
                                                        : QString());
        ++sheet.students;
    }
    return std::nullopt;
}

// Needs sheet.questions and the final question_end, so read() calls it last.
std::optional<Failure> LayoutReader::read_full_marks(const Layout& layout, GradeSheet& sheet) {
    // Returning from this branch leaves the sheet's own 满分 row unread, so a wrong value there does
    // not stop the import.
    if (m_options.full_mark_texts) {
        const QStringList& given = *m_options.full_mark_texts;
        if (given.size() != sheet.questions)
            return refused(QStringLiteral("给出的满分值有%1个，表中有%2题")
                               .arg(given.size())
                               .arg(sheet.questions));
        for (qsizetype k = 0; k < given.size(); ++k)
            if (!is_full_mark(given[k]))
                return refused(
                    QStringLiteral("给出的第%1个满分值%2不对").arg(k + 1).arg(quoted(given[k])));
        sheet.full_mark_texts = given;
        return std::nullopt;
    }
    if (!m_full_mark_row)
        return std::nullopt;
    const GridRow& row = *m_full_mark_row;
    double sum = 0;
    // When an unnamed total was dropped, question_end is already one lower, so that column's cell
    // in this row is not taken as a full mark.
    for (int c = layout.first_question; c < layout.question_end; ++c) {
        const GridCell& cell = cell_at(row, c);
        const CellRef at{row.row, c};
        if (const QString why = not_a_score(cell, QStringLiteral("满分值")); !why.isEmpty())
            return refused_at(at, why);
        const QString text =
            cell.kind == GridCell::Kind::number ? general_text(cell.number) : cell.text.trimmed();
        // not_a_score lets 0 and negative numbers through; they are refused here.
        if (!is_full_mark(text))
            return refused_at(at, QStringLiteral("的满分值%1不对").arg(quoted(text)));
        sheet.full_mark_texts << text;
        sum += numeric_value(text);
    }
    // Unlike in a student's row, a total cell that holds no number is passed over here. Full marks
    // 10 and 20 need a total of 30.
    if (layout.total_by_name)
        if (const std::optional<double> total = number_in(cell_at(row, *layout.total)))
            if (!(std::fabs(*total - sum) <= total_tolerance))
                return refused(QStringLiteral("第%1行：满分合计为%2（单元格%3），各题满分之和为%4，"
                                              "两者不符")
                                   .arg(row.row + 1)
                                   .arg(general_text(*total),
                                        a1_name(CellRef{row.row, *layout.total}),
                                        general_text(sum)));
    return std::nullopt;
}

Result<GradeSheet> LayoutReader::read() {
    if (m_grid.beyond_rows)
        return refused(QStringLiteral("第%1行：学生超过%2名，无法导入")
                           .arg(m_grid.beyond_rows->row + 1)
                           .arg(grade_sheet_max_students));
    if (m_grid.beyond_columns)
        return refused_at(*m_grid.beyond_columns,
                          QStringLiteral("超出了成绩表的范围：成绩表最多有%1列（1列学号或姓名、"
                                         "%2道题和1列总分）")
                              .arg(grade_sheet_max_questions + 2)
                              .arg(grade_sheet_max_questions));
    if (m_grid.rows.empty())
        return refused(QStringLiteral("表是空的，没有得分"));

    Layout layout = find_layout();
    GradeSheet sheet;
    sheet.sheet_name = m_grid.sheet_name;
    sheet.has_identifiers = layout.first_question > 0;
    // Happens when the identifier column is the only one: both bounds are then 1.
    if (layout.question_end <= layout.first_question)
        return refused(QStringLiteral("表中没有得分列"));
    if (std::optional<Failure> fault = read_scores(layout, sheet))
        return std::move(*fault);
    if (sheet.students == 0)
        return refused(QStringLiteral("表中没有学生的得分"));

    // Without a heading, a last column that equals every row's sum of the
    // others is the total; it takes two questions at least to tell.
    const int columns = layout.question_end - layout.first_question;
    if (!layout.total && columns >= 3) {
        bool equals_sums = true;
        // Only students' rows are compared. Rows 8, 15, 23 and 6, 12, 18 make the last column the
        // total; with 6, 12, 19 it stays a third question.
        for (int i = 1; i <= sheet.students && equals_sums; ++i) {
            double sum = 0;
            for (int q = 0; q < columns - 1; ++q)
                sum += sheet.columns[std::size_t(q)][std::size_t(i)];
            equals_sums = std::fabs(sheet.columns.back()[std::size_t(i)] - sum) <= total_tolerance;
        }
        if (equals_sums) {
            sheet.columns.pop_back();
            // total_by_name stays false: the students' sums have just been compared, and
            // read_full_marks then makes no check of this column.
            layout.total = layout.question_end - 1;
            layout.question_end -= 1;
        }
    }
    sheet.questions = int(sheet.columns.size());
    // Checked after the total is dropped, so ten score columns are accepted when the last proves
    // to be the total.
    if (sheet.questions > grade_sheet_max_questions)
        return refused(QStringLiteral("表中有%1题，最多只能有%2题")
                           .arg(sheet.questions)
                           .arg(grade_sheet_max_questions));
    if (std::optional<Failure> fault = read_full_marks(layout, sheet))
        return std::move(*fault);
    return success(std::move(sheet));
}

QString file_label(const QString& path) {
    return QDir::toNativeSeparators(path);
}

} // namespace

bool is_grade_sheet_path(const QString& path) {
    return sheet_file_kind(path).has_value();
}

Result<GradeSheet> grade_sheet_from_grid(const SheetGrid& grid, const GradeSheetOptions& options,
                                         const QString& file) {
    return LayoutReader(grid, options, file).read();
}

// The limits leave room for a header and a 满分 row beside the students, and for an identifier and a
// total column beside the questions: 100001 rows and 11 columns.
Result<GradeSheet> read_grade_sheet(const QString& path, const GradeSheetOptions& options) {
    // Past these a sheet cannot be a class's grade sheet, so reading stops there.
    const SheetReadLimits limits{grade_sheet_max_students + 2, grade_sheet_max_questions + 2};
    Result<SheetGrid> grid = read_sheet_file(path, options.sheet, limits);
    if (!grid.ok())
        return failure(QStringLiteral("成绩表“%1”：%2").arg(file_label(path), grid.error()));
    return grade_sheet_from_grid(grid.value(), options, file_label(path));
}

Result<QStringList> grade_sheet_names(const QString& path) {
    Result<QStringList> names = sheet_file_sheet_names(path);
    if (!names.ok())
        return failure(QStringLiteral("成绩表“%1”：%2").arg(file_label(path), names.error()));
    return names;
}

} // namespace quorvel
