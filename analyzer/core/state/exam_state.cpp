/*
 * Gives the arrays of ExamState the sizes that the record's counts call for. It must run again
 * after a count changes, before the arrays are indexed by the new counts.
 */
#include "analyzer/core/state/exam_state.h"

#include <algorithm>

namespace quorvel {

namespace {

// assign replaces old values too, where resize would keep them.
void resize_unset(std::vector<OptionalNumber>& values, std::size_t size) {
    values.assign(size, OptionalNumber());
}

} // namespace

void ExamState::size_arrays(SortedScores sorted) {
    const std::size_t q = std::size_t(std::max(0, questions()));
    // 30 students need 31 entries; a negative count is treated as 0.
    const std::size_t student_entries = std::size_t(std::max(0, students())) + 1; // slot 0 unused

    scores.resize(q);
    for (std::vector<double>& column : scores)
        column.resize(student_entries);
    // Otherwise sorted_scores keeps its former size.
    if (sorted == SortedScores::sized) {
        sorted_scores.resize(q);
        for (std::vector<double>& column : sorted_scores)
            column.resize(student_entries);
    }
    question_sum.resize(q);
    full_marks.resize(q);
    totals.resize(student_entries);
    sorted_totals.resize(student_entries);
    ranks[0].resize(student_entries);
    ranks[1].resize(student_entries);

    resize_unset(discrimination, q);
    resize_unset(question_variance, q);
    resize_unset(difficulty, q);
    resize_unset(high_mean, q);
    resize_unset(low_mean, q);
    arrays_sized = true;
}

} // namespace quorvel
