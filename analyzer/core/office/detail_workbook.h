#pragma once

#include "analyzer/core/stats/detail_table.h"
#include "common/result.h"

#include <QString>

namespace quorvel {

// The name the export suggests: the course name and "详细指标.xlsx", made fit
// for a file name.
QString detail_workbook_name(const QString& course_name);

// Writes the detail table to path as a workbook with one sheet "详细指标" laid
// out as the window: the headings and one row per question (flagged ones in
// red), a blank row, then the paper's figures, caption and value. A file the
// teacher chose to replace is replaced; the new one is complete (read back)
// or the old one stays as it was. The error says why (in Chinese).
Status write_detail_workbook(const DetailTable& table, const QString& path);

} // namespace quorvel
