#pragma once

namespace quorvel {

struct ExamState;

// How compute_item_statistics treats each question's column of
// sorted_scores.
enum class ScoreOrdering {
    // Each column ends in ascending order.
    sort_columns,
    // sorted_scores is neither read nor written and may be empty: the groups
    // are found from scores, by counting each column's distinct scores, or
    // from a copy of a column with too many. The statistics are
    // bit-identical to sort_columns. For large batch runs that have no use
    // for a second copy of the scores.
    scores_only,
};

// The classical item and paper statistics of the current scores.
//
// Per question k: low_mean and high_mean, the means of the G lowest and G
// highest scores of that question alone (G = floor(0.27 N), the groups are
// formed per question, not from the students' totals), set only when G > 0;
// discrimination D_k = (high - low) / full mark and difficulty
// P_k = 1 - question_sum / (full mark * N), set only when the full mark is not
// 0; question_variance (divisor N - 1), always set.
// For the paper: paper_discrimination and paper_difficulty (sums of D_k and
// P_k weighted by full mark / total_full_mark), mean_discrimination (sum of
// D_k over Q, a full mark of 0 still counting in Q), total_variance of the
// totals (divisor N - 1), skewness 3 (mean - median) / standard deviation,
// reliability (Cronbach's alpha, from the question variances summed in single
// precision), max_total, min_total, score_range, excellent_rate and pass_rate
// (share of totals at or above 90 % and 60 % of total_full_mark, as
// "#0.0#%") and fail_count (totals below 60 %). Every sum adds its terms one
// by one from 0 in one fixed order (a group's scores ascending, students in
// entry order, totals ascending), so both orderings give the same bits.
//
// A quantity whose divisor is 0 keeps 0: skewness with all totals equal,
// reliability then or with one question, both variances with one student,
// paper_discrimination and paper_difficulty when total_full_mark is 0, so
// neither one student nor a total full mark of 0 gives a NaN or an infinity.
//
// Needs refresh_totals_and_ranks to have run on the current scores and the
// arrays sized (ExamState::size_arrays), with sorted_scores a copy of scores
// (except for scores_only).
// When question_count or student_count is below 1 or does not fit the
// arrays, or a score, full mark, question sum, total, mean or median is not a
// finite number, it returns false and leaves the record unchanged.
bool compute_item_statistics(ExamState& exam, ScoreOrdering ordering = ScoreOrdering::sort_columns);

// Whether a total reaches the pass mark or the excellent mark of a paper of
// total_full_mark, as excellent_rate, pass_rate and fail_count count them.
bool reaches_pass_mark(double total, double total_full_mark);
bool reaches_excellent_mark(double total, double total_full_mark);

} // namespace quorvel
