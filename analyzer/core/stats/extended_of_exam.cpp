/*
 * Presents the exam record as an ExtendedInput and hands it to the overload that does the
 * arithmetic.
 */
#include "analyzer/core/stats/extended_of_exam.h"

#include "analyzer/core/state/exam_state.h"

#include <algorithm>

namespace quorvel {

ExtendedStatistics compute_extended_statistics(const ExamState& exam) {
    // A negative question count becomes 0, and a count beyond the stored columns is cut to their
    // number.
    const std::size_t questions =
        std::min(std::size_t(std::max(exam.questions(), 0)), exam.scores.size());
    ExtendedInput input;
    input.scores = std::span(exam.scores.data(), questions);
    input.totals = exam.totals;
    input.question_sum = exam.question_sum;
    input.mean_total = exam.mean_total;
    input.discrimination = exam.discrimination;
    input.students = exam.students();
    return compute_extended_statistics(input);
}

} // namespace quorvel
