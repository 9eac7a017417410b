#pragma once

#include <array>
#include <cstdint>

namespace quorvel {

struct ExamState;

// Students per histogram band (score_band), bands 1 to 10; element 0 stays 0.
// Counted wide, so no class size can wrap a counter around.
using BandCounts = std::array<std::int64_t, 11>;

// The band counts of totals[1..N] as they are now; reads nothing else.
BandCounts count_score_bands(const ExamState& exam);

// Sets exam.band_counts afresh from the current totals, as every drawing of
// the histogram does; the chart workbook reads them from there.
void record_band_counts(ExamState& exam);

} // namespace quorvel
