#pragma once

#include "analyzer/core/session/exam_session.h"
#include "analyzer/core/sheets/grade_sheet.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// A grade sheet on the command line (analyse, report, convert): the whole
// sheet as one session. A sheet without a 满分 row needs the full marks on
// the command line; the refusal says so.
Result<ExamSession> session_from_grade_sheet(const QString& path, const GradeSheetOptions& options,
                                             std::optional<int> students);

// The full marks of "--full-marks 10,20,30", one text per question;
// nullopt when a field is empty.
std::optional<QStringList> full_marks_option(const QString& value);

} // namespace quorvel
