#pragma once

#include "analyzer/core/state/exam_state.h"

#include <cmath>
#include <cstddef>

namespace quorvel {

// The number of students whose totals are counted and drawn: student_count
// made whole, never negative and never more than the totals that exist
// (totals[1..N]), so a damaged count cannot make a reader run past the array.
inline int counted_students(const ExamState& exam) {
    const double count = exam.student_count;
    if (!(count >= 1))
        return 0;
    const std::size_t available = exam.totals.empty() ? 0 : exam.totals.size() - 1;
    const double whole = std::floor(count);
    return whole >= double(available) ? int(available) : int(whole);
}

} // namespace quorvel
