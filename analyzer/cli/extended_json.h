#pragma once

#include "analyzer/core/stats/extended_statistics.h"

namespace quorvel {

class JsonWriter;

// Writes the member "extended" of the analysis: every extended figure under
// its own name, arrays of one entry per question with null where unset,
// discrimination_band as "优秀", "良好", "尚可" or "差", and flags as lists
// of names (empty, never null).
void write_extended_json(JsonWriter& json, const ExtendedStatistics& figures);

} // namespace quorvel
