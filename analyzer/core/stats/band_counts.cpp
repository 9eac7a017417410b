/*
 * Counts students per score band from the current totals and stores the result in the exam.
 * Counting leaves the exam unchanged; recording runs the count, then overwrites the stored bands.
 */
#include "analyzer/core/stats/band_counts.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/counted_students.h"
#include "analyzer/core/texts/score_band.h"

#include <algorithm>
#include <limits>
#include <type_traits>

namespace quorvel {

BandCounts count_score_bands(const ExamState& exam) {
    BandCounts counts{};
    const int students = counted_students(exam);
    // score_band's result is used as an index unchecked, so it must stay within 0 to 10.
    for (int s = 1; s <= students; ++s)
        ++counts[std::size_t(score_band(exam.totals[std::size_t(s)]))];
    return counts;
}

void record_band_counts(ExamState& exam) {
    const BandCounts counts = count_score_bands(exam);
    // Stored in whatever width band_counts holds, saturating rather than
    // wrapping.
    using Counter = std::remove_reference_t<decltype(exam.band_counts[0])>;
    exam.band_counts.fill(0);
    for (std::size_t b = 1; b < counts.size(); ++b)
        exam.band_counts[b] =
            Counter(std::min<std::int64_t>(counts[b], std::numeric_limits<Counter>::max()));
}

} // namespace quorvel
