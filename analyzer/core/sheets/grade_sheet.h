#pragma once

#include "common/result.h"
#include "platform/sheet/sheet_grid.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorvel {

// A grade sheet as teachers keep it: an optional header row of texts, one
// identifier column (student number or name), the question columns, and an
// optional total column that is only checked. A row whose identifier is
// 满分 holds the full marks.
//
//   姓名  第1题  第2题  总分
//   满分    10     20     30
//   张三     8     15     23

// A class larger than the course form allows is refused; a sheet is read no
// further than that many students.
inline constexpr int grade_sheet_max_students = 99999;
// A course has at most nine questions.
inline constexpr int grade_sheet_max_questions = 9;

struct GradeSheetOptions {
    QString sheet; // empty: the first sheet
    // Full marks given by the user; they win over the sheet's 满分 row and
    // must be as many as the sheet's questions.
    std::optional<QStringList> full_mark_texts;
};

struct GradeSheet {
    QString sheet_name;
    bool has_identifiers = false;
    QStringList identifiers; // one per student, in sheet order; empty texts without the column
    // The full marks of the options, or the texts of the 满分 row; empty
    // when neither gives them. Each counts as a full mark.
    QStringList full_mark_texts;
    int questions = 0;
    int students = 0;
    // columns[q][i]: score of student i (1 to students, sheet order) on
    // question q; element 0 is 0 and unused, as in the exam record.
    std::vector<std::vector<double>> columns;
};

// Reads a grade sheet file (.xlsx, .xls, .csv, .tsv). A refusal names the
// file, the sheet, the cell (A1 form) and the reason; nothing is returned then.
Result<GradeSheet> read_grade_sheet(const QString& path, const GradeSheetOptions& options = {});

// The sheet names of a grade sheet file, in workbook order (one for .csv and
// .tsv). A refusal names the file and the reason.
Result<QStringList> grade_sheet_names(const QString& path);

// True for a name that reads as a grade sheet: .xlsx, .xls, .csv, .tsv in any case.
bool is_grade_sheet_path(const QString& path);

// The layout of a sheet's cells; file_label is how refusals name the file.
Result<GradeSheet> grade_sheet_from_grid(const SheetGrid& grid, const GradeSheetOptions& options,
                                         const QString& file_label);

} // namespace quorvel
