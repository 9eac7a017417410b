/*
 * Fills the Word template of the analysis report with an exam's texts and yields a document that
 * can be saved, stepped back or turned into PDF. The exam record is first turned into strings,
 * which go into ReportInputs together with the template's path. make_report opens that template in
 * the new document's own editor and writes through ReportFill, paragraphs first, then table cells,
 * the merge last. Places are fixed numbers, so the order of the writes matters. The first step
 * that fails ends the build, and the half-filled document is dropped.
 */
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/texts/indicator_texts.h"

#include "analyzer/core/state/exam_state.h"
#include "common/number_format.h"
#include "common/number_text.h"
#include "platform/word/pdf_conversion.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace quorvel {

namespace {

// Places in the template (paragraph and character numbers, cell numbers).
constexpr int course_line = 3;
constexpr int caption_line = 16;
// These numbers count paragraphs in the template as opened. They hold only while each earlier
// write stays inside its own paragraph, so a write that adds paragraphs must come after those with
// higher numbers.
constexpr int reliability_paragraph = 104;
constexpr int max_total_paragraph = 115;
constexpr int min_total_paragraph = 116;
constexpr int range_paragraph = 117;
constexpr int pass_rate_paragraph = 118;
constexpr int picture_paragraph = 120;
constexpr int cause_paragraph = 122;
constexpr int first_full_mark_cell = 12;
// Continues the numbering of the statistics rows: 23 + 11 * 5 = 78 is the first value cell after
// the five rows make_report fills, and nine more cells reach 87.
constexpr int reliability_cell = 78;
constexpr int reliability_cells_after_first = 9;

// Unset, infinite and not-a-number values all give an empty text, so nothing is added at their
// place in the template.
QString general(const OptionalNumber& v) {
    return v.is_set() && std::isfinite(double(v)) ? general_text(v) : QString();
}

// The fields written into the course and caption lines are one line each: a
// line break there would split the line and move every later paragraph number.
QString one_line(QString text) {
    // The pair is replaced first, so "a\r\nb" becomes "a b"; taking CR and LF singly would leave
    // two blanks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// Runs the fill steps in order, stopping at the first that fails.
class ReportFill {
  public:
    ReportFill(WordEditor& editor, const QString& template_path)
        : m_editor(editor), m_template_path(template_path) {}

    // The position c counts characters in the paragraph as it stands at the call. In the course
    // line, writing at 7 before 19 and 30 would shift both later places by the length of the
    // course name.
    bool after_character(int paragraph, int c, const QString& text) {
        const std::optional<WordRange> range = m_editor.paragraph_range(paragraph);
        return check(range && m_editor.insert_after_character(*range, c, text));
    }
    bool append_to_paragraph(int paragraph, const QString& text) {
        const std::optional<WordRange> range = m_editor.paragraph_range(paragraph);
        return check(range && m_editor.insert_after(*range, text));
    }
    bool before_paragraph(int paragraph, const QString& text) {
        const std::optional<WordRange> range = m_editor.paragraph_range(paragraph);
        return check(range && m_editor.insert_before(*range, text));
    }
    bool append_to_cell(int cell, const QString& text) {
        const std::optional<WordRange> range = m_editor.cell_range(cell);
        return check(range && m_editor.insert_after(*range, text));
    }
    bool merge(int cell, int more_cells) {
        // The three calls share the editor's selection, so their order is fixed: the first cell,
        // then the cells after it, then the merge of what is selected.
        return check(m_editor.select_cell(cell) && m_editor.extend_selection(more_cells) &&
                     m_editor.merge_selection());
    }

    QString error() const { return m_error; }

  private:
    // Hands ok through unchanged, so a chain of steps joined by && stops at the first failure and
    // m_error keeps that step's reason.
    bool check(bool ok) {
        if (!ok)
            m_error = QStringLiteral("报告模板 %1 的版式与分析报告不符：%2")
                          .arg(m_template_path, m_editor.error_string());
        return ok;
    }

    // Only a reference: the editor belongs to the ReportDocument being built, which must outlive
    // this object.
    WordEditor& m_editor;
    QString m_template_path;
    QString m_error;
};

} // namespace

ReportTexts report_texts(const ExamState& exam) {
    ReportTexts texts;
    texts.course_name = exam.course_name;
    texts.teacher = exam.teacher;
    texts.exam_time = exam.exam_time;
    texts.class_name = exam.class_name;
    texts.student_count = signed_text(exam.student_count);
    texts.reliability = exam.reliability.is_set() && std::isfinite(double(exam.reliability))
                            ? format_number(exam.reliability, QStringLiteral("0.000"))
                            : QString();
    texts.max_total = general(exam.max_total);
    texts.min_total = general(exam.min_total);
    texts.score_range = range_text(exam);
    texts.pass_rate = exam.pass_rate;
    texts.cause_text = exam.cause_text;
    texts.grid = indicator_grid_texts(exam);
    return texts;
}

QString find_report_template(const QString& app_path, const QString& working_folder,
                             bool* moved_to_working_folder) {
    // Cleared before any search, so the flag is also false when the template is found nowhere. The
    // pointer may be null.
    if (moved_to_working_folder)
        *moved_to_working_folder = false;
    const QString name = report_template_name.toString();
    // An empty folder is no folder: it would silently mean the current one.
    if (!app_path.isEmpty()) {
        const QString path = QDir(app_path).filePath(name);
        // isFile also turns down a folder that bears the template's name, and the search goes on.
        if (QFileInfo(path).isFile())
            return path;
    }
    if (!working_folder.isEmpty()) {
        const QString path = QDir(working_folder).filePath(name);
        if (QFileInfo(path).isFile()) {
            if (moved_to_working_folder)
                *moved_to_working_folder = true;
            return path;
        }
    }
    return {};
}

QString report_template_missing_message() {
    return QStringLiteral("找不到必需的“%1”，请检查程序文件夹内是否有该文件。\r\n"
                          "关闭出错程序前，先“导出”所有数据并保存。")
        .arg(report_template_name);
}

// Defaulted here and not in the header, where QTemporaryDir is only declared: destroying the
// unique_ptr member needs the complete type.
ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

bool ReportDocument::save(const QString& path) {
    if (m_editor.save(path))
        return true;
    m_error = QStringLiteral("无法保存分析报告 %1：%2").arg(path, m_editor.error_string());
    return false;
}

bool ReportDocument::undo_last_step() {
    // Relies on make_report doing the merge last; a step added after it would be the one undone
    // here.
    if (m_editor.undo())
        return true;
    m_error = m_editor.error_string();
    return false;
}

// QTemporaryDir deletes its folder when destroyed, so it is kept in a member; a local one would
// take the PDF away on return. A further call replaces the folder, and the path returned before is
// then no longer valid.
QString ReportDocument::save_temporary_pdf() {
    // A fresh private folder (mode 0700, random name) for the copy and its PDF.
    m_pdf_folder = std::make_unique<QTemporaryDir>();
    if (!m_pdf_folder->isValid()) {
        m_error = QStringLiteral("无法建立临时文件夹：%1").arg(m_pdf_folder->errorString());
        return {};
    }
    const QString docx_path = m_pdf_folder->filePath(QStringLiteral("report.docx"));
    // save has already set m_error.
    if (!save(docx_path))
        return {};
    const Result<QString> pdf = convert_to_pdf(docx_path, m_pdf_folder->path());
    if (!pdf.ok()) {
        m_error = pdf.error();
        return {};
    }
    return pdf.value();
}

ReportBuild make_report(const ReportInputs& inputs, const ReportProgress& progress) {
    // progress is empty by default, and calling an empty std::function throws, hence the test.
    auto report = [&](double fraction) {
        if (progress)
            progress(fraction);
    };
    report(0.05);

    // The editor lives inside this heap object, so the reference below stays valid until the
    // pointer is moved out at the end. Each early return destroys the document with it.
    auto document = std::make_unique<ReportDocument>();
    WordEditor& editor = document->m_editor;
    if (!editor.open(inputs.template_path))
        return failure(QStringLiteral("无法读取报告模板 %1：%2")
                           .arg(inputs.template_path, editor.error_string()));

    const ReportTexts& texts = inputs.texts;
    ReportFill fill(editor, inputs.template_path);
    // Right to left within each line, so the earlier writes do not move the later places.
    const bool lines_filled =
        fill.after_character(course_line, 30, one_line(texts.exam_time)) &&
        fill.after_character(course_line, 19, one_line(texts.teacher)) &&
        fill.after_character(course_line, 7, one_line(texts.course_name)) &&
        fill.after_character(caption_line, 37, one_line(texts.student_count)) &&
        fill.after_character(caption_line, 31, one_line(texts.class_name)) &&
        fill.append_to_paragraph(reliability_paragraph, one_line(texts.reliability)) &&
        fill.after_character(max_total_paragraph, 6, one_line(texts.max_total)) &&
        fill.after_character(min_total_paragraph, 6, one_line(texts.min_total)) &&
        fill.after_character(range_paragraph, 7, one_line(texts.score_range)) &&
        fill.after_character(pass_rate_paragraph, 6, one_line(texts.pass_rate));
    if (!lines_filled)
        return failure(fill.error());

    if (!inputs.picture_path.isEmpty()) {
        const std::optional<WordRange> place = editor.paragraph_range(picture_paragraph);
        // Reported as a layout mismatch, like a failed fill step; a failed insertion below gets a
        // message about the histogram instead.
        if (!place)
            return failure(QStringLiteral("报告模板 %1 的版式与分析报告不符：%2")
                               .arg(inputs.template_path, editor.error_string()));
        if (!editor.insert_picture(place->start, inputs.picture_path))
            return failure(QStringLiteral("无法插入直方图：%1").arg(editor.error_string()));
    }
    // The last paragraph: its new paragraphs move no place that is still to be written.
    if (!fill.before_paragraph(cause_paragraph, texts.cause_text))
        return failure(fill.error());
    // From here on places are cell numbers, which the lines added by the cause text do not shift.
    report(0.2);

    // Row 2: the full marks of questions 1 to 9 and of the whole paper.
    for (int c = first_full_mark_cell; c < first_full_mark_cell + 10; ++c) {
        // Cells 12 to 21 take grid rows 1 to 10, as 12 - 11 = 1 and 21 - 11 = 10; column 6 holds
        // the full marks.
        if (!fill.append_to_cell(c, one_line(texts.grid[size_t(c - 11)][6])))
            return failure(fill.error());
        // Climbs from 0.7 / 3, about 0.23, at cell 12 to 1.6 / 3, about 0.53, at cell 21, where
        // the next loop takes over.
        report((0.1 * c - 0.5) / 3);
    }
    // Rows 3 to 7: sum, mean, standard deviation, difficulty, discrimination.
    for (int i = 1; i <= 5; ++i) {
        for (int j = 1; j <= 10; ++j) {
            // Each table row is 11 cells on from the last, ten of them written. For i = 2 and j =
            // 3 the cell is 23 + 11 + 2 = 36, and its text is grid[3][2]: the grid has the
            // question first, the table has it across.
            if (!fill.append_to_cell(23 + 11 * (i - 1) + (j - 1),
                                     one_line(texts.grid[size_t(j)][size_t(i)])))
                return failure(fill.error());
        }
        // Runs from 0.61 after the first row to 0.93 after the fifth, leaving the rest for the
        // merge.
        report(0.53 + 0.08 * i);
    }
    // Row 8: one cell over all value columns, holding the reliability.
    if (!fill.merge(reliability_cell, reliability_cells_after_first))
        return failure(fill.error());
    report(1.0);
    return success(std::move(document));
}

} // namespace quorvel
