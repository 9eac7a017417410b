#pragma once

#include "analyzer/core/texts/indicator_texts.h"
#include "common/result.h"
#include "platform/word/word_editor.h"

#include <QString>

#include <functional>
#include <memory>

class QTemporaryDir;

namespace quorvel {

struct ExamState;

// The texts the report writes into the template, each already in its report form.
struct ReportTexts {
    QString course_name;
    QString teacher;
    QString exam_time;
    QString class_name;
    QString student_count; // with its sign blank: " 45"
    QString reliability;   // "0.000"
    QString max_total;
    QString min_total;
    QString score_range;
    QString pass_rate;
    QString cause_text; // may hold several lines
    GridTexts grid;     // [question row 1-9, 10 whole paper][column 1-6]
};

// The texts of the exam record as the report shows them; unset numbers give empty texts.
ReportTexts report_texts(const ExamState& exam);

// Everything one report is made from.
struct ReportInputs {
    QString template_path;
    QString picture_path; // BMP; empty for a report without the histogram
    ReportTexts texts;
};

// Called with the share of the work done, from 0.05 to 1.
using ReportProgress = std::function<void(double fraction)>;

// The template's name, in the program folder or else in the working folder.
inline constexpr QStringView report_template_name = u"Quorvel表.docx";

// The template in app_path, else in working_folder; empty when in neither.
// *moved_to_working_folder tells that it was found in the working folder only
// (the caller then takes that folder as the program folder).
QString find_report_template(const QString& app_path, const QString& working_folder,
                             bool* moved_to_working_folder);

// The text shown when the template is in neither folder.
QString report_template_missing_message();

class ReportDocument;
// The outcome of making a report: the document, or the reason it failed.
using ReportBuild = Result<std::unique_ptr<ReportDocument>>;

// A generated report: saved, previewed without its last step, or turned into PDF.
class ReportDocument {
  public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // Writes the report completely or not at all; false with error_string() set.
    bool save(const QString& path);
    // Undoes the last step (the merge of row 8), as the preview shows it.
    bool undo_last_step();
    // Saves the report into a private temporary folder and converts it to PDF
    // there; the PDF lives as long as this object (or the next call). Empty
    // with error_string() set on failure.
    QString save_temporary_pdf();

    QString error_string() const { return m_error; }
    const WordDocument& document() const { return m_editor.document(); }
    QByteArray docx_data() { return m_editor.docx_data(); }

  private:
    friend ReportBuild make_report(const ReportInputs& inputs, const ReportProgress& progress);

    WordEditor m_editor;
    std::unique_ptr<QTemporaryDir> m_pdf_folder;
    QString m_error;
};

// Opens the template and fills it: the course line, the caption line, the
// reliability, the feature values, the picture and the cause analysis, then the
// statistics table from the indicator grid, and finally merges the value cells
// of the reliability row. The template file itself is never changed.
ReportBuild make_report(const ReportInputs& inputs, const ReportProgress& progress = {});

} // namespace quorvel
