#pragma once

#include "analyzer/core/stats/extended_statistics.h"

namespace quorvel {

struct ExamState;

// The extended figures of the record's current scores, totals, sums and
// discrimination (compute_item_statistics having run). A record whose arrays
// do not fit its counts gives every figure unset.
ExtendedStatistics compute_extended_statistics(const ExamState& exam);

} // namespace quorvel
