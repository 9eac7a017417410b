#pragma once

#include "analyzer/core/charts/chart_display_list.h"
#include "analyzer/core/charts/chart_settings.h"

namespace quorvel {

struct ExamState;

// The frequency histogram of the totals in user coordinates 0..22 x 0..15:
// frame, score labels, count axis grid and one bar per band. The bars show
// the bands of the current totals (count_score_bands), not exam.band_counts,
// which the window records at each drawing.
ChartDisplayList histogram_display_list(const ExamState& exam, const ChartSettings& settings);

} // namespace quorvel
