#pragma once

#include "analyzer/core/office/grade_summary.h"
#include "common/result.h"

#include <QString>
#include <QStringList>

namespace quorvel {

// The grade's comparison workbook: sheet "班级对比" with one row of figures
// per class and the grade's row, and the column chart of the class means
// with the pass rates as a line; sheet "题目对比" with each question's
// difficulty and discrimination per class, flagged questions in red. Every
// figure is a number cell at full precision. Written completely or not at
// all, replacing an older file of that name; the error says why not.
Status write_grade_summary_workbook(const GradeSummary& summary, const QString& path);

// The headings of "班级对比", in column order.
QStringList class_comparison_headings();

} // namespace quorvel
