#pragma once

#include "platform/sheet/column_chart.h"

#include <QString>

namespace quorvel {

struct ExamState;

// Outcome of the chart build or of taking the picture again: which of the
// two files were written, and the first failure (in Chinese).
struct ChartOutcome {
    bool ok = false;
    bool workbook_written = false;
    bool picture_written = false;
    QString error;
};

// Where this copy writes its chart workbook: "book2.xlsx" in the program's
// folder, or the first free "book2 (2).xlsx", ... when that name is taken.
QString chart_workbook_target(const QString& program_folder);

// The histogram chart as the workbook holds it: the ten band counts of
// B2:K2 over the band labels of B1:K1, value labels, gap 30, no legend, no
// category tick marks, 9-point axis labels, dotted grid lines, white plot
// area and white chart-area border.
ColumnChart histogram_workbook_chart();

// Builds the chart workbook (sheet "直方图": the band labels and counts and
// the chart) from exam.band_counts, draws the chart's picture to
// picture_path, then writes the workbook to workbook_path, a name no file has
// yet. The picture is written even when the workbook cannot be.
ChartOutcome write_chart_workbook(const ExamState& exam, const QString& workbook_path,
                                  const QString& picture_path);

// Draws the picture again from the saved workbook as it is now: the labels
// and counts of B1:K2 of the sheet "直方图" and the chart's title, column
// colour, gap width and value labels, so changes saved in a spreadsheet
// application show. Nothing is written when the workbook cannot be read.
ChartOutcome chart_picture_from_workbook(const QString& workbook_path, const QString& picture_path);

} // namespace quorvel
