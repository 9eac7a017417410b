#pragma once

#include <QString>

#include "common/result.h"

namespace quorvel {

struct ExamState;

// Where this copy writes its grade workbook: "book1.xlsx" in the program's
// folder, or the first free "book1 (2).xlsx", ... when that name is taken by
// a file we did not write. The caller keeps the path for reopening and for
// the clean-up at exit.
QString grade_workbook_target(const QString& program_folder);

// The grade sheet's name: the class followed by "成绩表", with what a
// spreadsheet refuses in a sheet name replaced and the class cut short so the
// name fits.
QString grade_sheet_name(const QString& class_name);

// Writes the class's grade workbook to path, a name no file has yet: every
// student's number (as text "01", "02", ...), paper score and 70 % of it,
// empty columns for coursework, mid-term and lab, and for rows 2 to 35 the
// final-grade and five-level formulas with their results, a fail shown red.
// The file is written completely or not at all. The value is the path written,
// the error why not (in Chinese).
Result<QString> write_grade_workbook(const ExamState& exam, const QString& path);

} // namespace quorvel
