#pragma once

#include "analyzer/core/office/grade_summary.h"
#include "common/result.h"

#include <QByteArray>
#include <QString>

namespace quorvel {

// The grade summary as JSON: {"classes": [row...], "grade": row or null},
// each row with the figures of the comparison workbook (null where unset),
// numbers at full precision, the rates as shares from 0 to 1.
QByteArray grade_summary_json(const GradeSummary& summary);

// Writes it as the whole new content of path.
Status write_grade_summary_json(const GradeSummary& summary, const QString& path);

} // namespace quorvel
