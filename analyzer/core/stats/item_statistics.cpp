#include "analyzer/core/stats/item_statistics.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/for_each_question.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "common/number_format.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

namespace quorvel {

// Every statistic below keeps the one fixed order of operations the results
// are defined by: one rounding per operation, sums from 0 in the order
// stated. The build keeps the compiler from fusing a multiply and an add.

namespace {

// A count field as the whole number the record's accessors give, when it is
// at least 1 and fits an int; counts outside that range index nothing.
std::optional<int> usable_count(double count) {
    if (!(count >= 1 && count < double(INT_MAX)))
        return std::nullopt;
    return int(count);
}

bool arrays_fit(const ExamState& exam, int question_count, int student_count,
                bool uses_sorted_scores) {
    const std::size_t questions = std::size_t(question_count);
    const std::size_t entries = std::size_t(student_count) + 1; // slot 0 unused
    if (exam.scores.size() < questions ||
        (uses_sorted_scores && exam.sorted_scores.size() < questions) ||
        exam.full_marks.size() < questions || exam.question_sum.size() < questions ||
        exam.low_mean.size() < questions || exam.high_mean.size() < questions ||
        exam.discrimination.size() < questions || exam.difficulty.size() < questions ||
        exam.question_variance.size() < questions)
        return false;
    for (std::size_t q = 0; q < questions; ++q) {
        if (exam.scores[q].size() < entries ||
            (uses_sorted_scores && exam.sorted_scores[q].size() < entries))
            return false;
    }
    return exam.sorted_totals.size() >= entries;
}

bool all_finite(const double* first, const double* last) {
    return std::all_of(first, last, [](double v) { return std::isfinite(v); });
}

// A NaN has no place in an ascending order, and an infinity turns the
// variances into NaN.
bool inputs_finite(const ExamState& exam, int question_count, int student_count,
                   bool uses_sorted_scores) {
    const std::size_t questions = std::size_t(question_count);
    const std::size_t entries = std::size_t(student_count) + 1;
    if (!std::isfinite(exam.mean_total) || !std::isfinite(exam.median) ||
        !all_finite(exam.full_marks.data(), exam.full_marks.data() + questions) ||
        !all_finite(exam.question_sum.data(), exam.question_sum.data() + questions) ||
        !all_finite(exam.sorted_totals.data() + 1, exam.sorted_totals.data() + entries))
        return false;
    for (std::size_t q = 0; q < questions; ++q) {
        if (!all_finite(exam.scores[q].data() + 1, exam.scores[q].data() + entries) ||
            (uses_sorted_scores &&
             !all_finite(exam.sorted_scores[q].data() + 1, exam.sorted_scores[q].data() + entries)))
            return false;
    }
    return true;
}

// The values in the order given, added one by one to 0.
double sum_in_order(const double* first, const double* last) {
    double sum = 0;
    for (; first != last; ++first)
        sum += *first;
    return sum;
}

void sort_column(std::vector<double>& column, int n) {
    std::sort(column.data() + 1, column.data() + 1 + n);
}

// Brings the group_size lowest scores of a column (positions 1 to n) to its
// first positions and the group_size highest to its last, each group in
// ascending order, as a full sort leaves them. Selecting the groups and
// sorting only those costs O(n + G log G) instead of O(n log n).
void select_groups(std::vector<double>& column, int n, int group_size) {
    double* const first = column.data() + 1;
    double* const last = first + n;
    if (group_size == 0)
        return;
    // The groups never meet: G <= 0.27 N leaves at least one score between.
    std::nth_element(first, first + group_size - 1, last);
    std::sort(first, first + group_size);
    std::nth_element(first + group_size, last - group_size, last);
    std::sort(last - group_size, last);
}

// The sums of a group of the lowest and of the highest scores, each added in
// ascending order.
struct GroupSums {
    double low = 0;
    double high = 0;
};

// The group sums of a column (positions 1 to n) left as it is. Adding each
// distinct score as often as it occurs, in ascending order, adds the very
// terms of the sorted group in the very order.
GroupSums group_sums(const std::vector<double>& column, int n, int group_size) {
    const double* const first = column.data() + 1;
    const std::optional<std::vector<ValueCount>> runs =
        count_distinct_values(first, first + n, distinct_values_worth_counting(std::size_t(n)));
    GroupSums sums;
    if (!runs) {
        std::vector<double> copy(column.begin(), column.begin() + n + 1);
        select_groups(copy, n, group_size);
        sums.low = sum_in_order(copy.data() + 1, copy.data() + 1 + group_size);
        sums.high = sum_in_order(copy.data() + n + 1 - group_size, copy.data() + n + 1);
        return sums;
    }
    std::size_t low_left = std::size_t(group_size);
    std::size_t below_high = std::size_t(n - group_size);
    for (const ValueCount& run : *runs) {
        const std::size_t low_terms = std::min(low_left, run.count);
        for (std::size_t c = 0; c < low_terms; ++c)
            sums.low += run.value;
        low_left -= low_terms;
        const std::size_t skipped = std::min(below_high, run.count);
        below_high -= skipped;
        for (std::size_t c = skipped; c < run.count; ++c)
            sums.high += run.value;
    }
    return sums;
}

} // namespace

// The pass mark is 60 % and the excellent mark 90 % of the full mark, both
// reached by a total equal to them.
bool reaches_pass_mark(double total, double total_full_mark) {
    return total >= total_full_mark * 0.6;
}

bool reaches_excellent_mark(double total, double total_full_mark) {
    return total >= total_full_mark * 0.9;
}

bool compute_item_statistics(ExamState& exam, ScoreOrdering ordering) {
    const std::optional<int> question_count = usable_count(exam.question_count);
    const std::optional<int> student_count = usable_count(exam.student_count);
    const bool uses_sorted_scores = ordering != ScoreOrdering::scores_only;
    if (!question_count || !student_count ||
        !arrays_fit(exam, *question_count, *student_count, uses_sorted_scores) ||
        !inputs_finite(exam, *question_count, *student_count, uses_sorted_scores))
        return false;
    const int q_count = *question_count;
    const int n = *student_count;
    const double questions = q_count;
    const double students = n;
    const double total_full_mark = exam.total_full_mark;

    // A value this run does not compute stays unset, even when an earlier
    // run on the same unsized arrays had computed it.
    for (int k = 0; k < q_count; ++k) {
        exam.low_mean[k].unset();
        exam.high_mean[k].unset();
        exam.discrimination[k].unset();
        exam.difficulty[k].unset();
    }

    // Group size: floor(0.27 N) in double precision, so 27 of 100, 1 of 4.
    const int group_size = int(std::floor(0.27 * students));
    if (uses_sorted_scores) {
        for (int k = 0; k < q_count; ++k)
            sort_column(exam.sorted_scores[k], n);
    }

    // Discrimination from each question's own low and high groups. Without
    // a total full mark the weighted paper value has no divisor and keeps 0.
    std::vector<GroupSums> question_group_sums(static_cast<std::size_t>(q_count));
    if (group_size > 0) {
        for_each_question(q_count, n, [&](int k) {
            GroupSums& sums = question_group_sums[std::size_t(k)];
            if (uses_sorted_scores) {
                const double* const column = exam.sorted_scores[k].data();
                sums.low = sum_in_order(column + 1, column + 1 + group_size);
                sums.high = sum_in_order(column + n + 1 - group_size, column + n + 1);
            } else {
                sums = group_sums(exam.scores[k], n, group_size);
            }
        });
    }
    double discrimination_sum = 0;
    double paper_discrimination = 0;
    for (int k = 0; k < q_count; ++k) {
        const double full_mark = exam.full_marks[k];
        if (group_size > 0) {
            const GroupSums& sums = question_group_sums[std::size_t(k)];
            exam.low_mean[k] = sums.low / group_size;
            exam.high_mean[k] = sums.high / group_size;
        }
        if (full_mark != 0) {
            const double d = (exam.high_mean[k] - exam.low_mean[k]) / full_mark;
            exam.discrimination[k] = d;
            discrimination_sum += d;
        }
        if (total_full_mark != 0)
            paper_discrimination += exam.discrimination[k] * full_mark / total_full_mark;
    }

    // Difficulty: 1 minus the mean score over the full mark (higher is harder).
    double paper_difficulty = 0;
    for (int k = 0; k < q_count; ++k) {
        const double full_mark = exam.full_marks[k];
        if (full_mark * students != 0)
            exam.difficulty[k] = 1 - exam.question_sum[k] / (full_mark * students);
        if (total_full_mark != 0)
            paper_difficulty += exam.difficulty[k] * full_mark / total_full_mark;
    }

    // Sample variances (divisor N - 1) term by term; one student has none and
    // keeps 0. The question variances are summed in single precision.
    const double divisor = students - 1;
    std::vector<double> variances(std::size_t(q_count), 0.0);
    if (n > 1) {
        for_each_question(q_count, n, [&](int k) {
            const double mean = exam.question_sum[k] / students;
            const double* const row = exam.scores[k].data();
            double variance = 0;
            for (int i = 1; i <= n; ++i) {
                const double deviation = row[i] - mean;
                variance += deviation * deviation / divisor;
            }
            variances[std::size_t(k)] = variance;
        });
    }
    float sum_of_question_variances = 0;
    for (int k = 0; k < q_count; ++k) {
        exam.question_variance[k] = variances[std::size_t(k)];
        sum_of_question_variances =
            float(double(sum_of_question_variances) + variances[std::size_t(k)]);
    }
    const std::vector<double>& sorted_totals = exam.sorted_totals;
    double total_variance = 0;
    if (n > 1) {
        for (int p = 1; p <= n; ++p) {
            const double deviation = sorted_totals[p] - exam.mean_total;
            total_variance += deviation * deviation / divisor;
        }
    }

    // Pearson's median skewness, with the single-precision median.
    double skewness = 0;
    if (total_variance != 0)
        skewness = 3 * (exam.mean_total - double(exam.median)) / std::sqrt(total_variance);
    // Cronbach's alpha.
    double reliability = 0;
    if (total_variance * (questions - 1) != 0)
        reliability =
            questions * (1 - double(sum_of_question_variances) / total_variance) / (questions - 1);

    int excellent_count = 0;
    int pass_count = 0;
    int fail_count = 0;
    for (int p = 1; p <= n; ++p) {
        const double total = sorted_totals[p];
        if (reaches_excellent_mark(total, total_full_mark))
            ++excellent_count;
        if (reaches_pass_mark(total, total_full_mark))
            ++pass_count;
        else
            ++fail_count;
    }

    exam.mean_discrimination = discrimination_sum / questions;
    exam.paper_discrimination = paper_discrimination;
    exam.paper_difficulty = paper_difficulty;
    exam.total_variance = total_variance;
    exam.skewness = skewness;
    exam.reliability = reliability;
    exam.min_total = sorted_totals[1];
    exam.max_total = sorted_totals[n];
    exam.score_range = sorted_totals[n] - sorted_totals[1];
    exam.excellent_rate = format_number(excellent_count / students, QStringLiteral("#0.0#%"));
    exam.pass_rate = format_number(pass_count / students, QStringLiteral("#0.0#%"));
    exam.fail_count = fail_count;
    exam.excellent_count = excellent_count;
    return true;
}

} // namespace quorvel
