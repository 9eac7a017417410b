#pragma once

#include "analyzer/core/charts/chart_display_list.h"
#include "analyzer/core/charts/chart_settings.h"

namespace quorvel {

struct ExamState;

// The frequency histogram of the totals in user coordinates 0..22 x 0..15:
// frame, score labels, count axis grid and one bar per band. Counting the
// bands (score_band) is part of drawing, so exam.band_counts is reset and
// filled here; the spreadsheet chart reads the same counts later.
ChartDisplayList histogram_display_list(ExamState& exam, const ChartSettings& settings);

} // namespace quorvel
