#pragma once

#include "analyzer/core/state/exam_state.h"
#include "common/number_format.h"

#include <cmath>
#include <utility>

namespace quorvel {

// The item and paper statistics done the slow, obvious way, one step after
// the other: an exchange sort of every question's column, group sums over
// the sorted positions, every value accumulated in the record's own fields
// term by term. Two choices are added where the steps would divide by 0:
// one student leaves both variances at 0, and a total full mark of 0 leaves
// the paper discrimination at 0. The fast procedure must give bit-identical
// results. Expects freshly sized arrays and the totals computed.
inline void reference_item_statistics(ExamState& exam) {
    const int question_count = exam.questions();
    const int n = exam.students();
    const double q_count = exam.question_count;
    const double students = exam.student_count;
    const std::int16_t t = exam.total_full_mark;

    exam.paper_difficulty = 0;
    exam.paper_discrimination = 0;
    exam.reliability = 0;
    exam.max_total = 0;
    exam.min_total = 0;
    exam.total_variance = 0;
    int excellent_count = 0;
    int pass_count = 0;
    exam.fail_count = 0;
    exam.mean_discrimination = 0;
    exam.skewness = 0;

    for (int k = 0; k < question_count; ++k) {
        std::vector<double>& s = exam.sorted_scores[k];
        for (int p = 1; p <= n - 1; ++p) {
            for (int r = p + 1; r <= n; ++r) {
                if (s[p] > s[r])
                    std::swap(s[p], s[r]);
            }
        }
    }

    const int group_size = int(std::floor(0.27 * students));

    for (int k = 0; k < question_count; ++k) {
        if (group_size != 0) {
            double low = 0;
            for (int p = 1; p <= group_size; ++p)
                low += exam.sorted_scores[k][p];
            exam.low_mean[k] = low / group_size;
            double high = 0;
            for (int p = n + 1 - group_size; p <= n; ++p)
                high += exam.sorted_scores[k][p];
            exam.high_mean[k] = high / group_size;
        }
        if (exam.full_marks[k] != 0) {
            exam.discrimination[k] = (exam.high_mean[k] - exam.low_mean[k]) / exam.full_marks[k];
            exam.mean_discrimination = exam.mean_discrimination + exam.discrimination[k];
        }
        if (t != 0) // added: no divisor
            exam.paper_discrimination =
                exam.paper_discrimination + exam.discrimination[k] * exam.full_marks[k] / t;
    }
    exam.mean_discrimination = exam.mean_discrimination / q_count;

    for (int k = 0; k < question_count; ++k) {
        if (exam.full_marks[k] * students != 0)
            exam.difficulty[k] = 1 - exam.question_sum[k] / (exam.full_marks[k] * students);
        if (students != 0 && t != 0)
            exam.paper_difficulty =
                exam.paper_difficulty + exam.difficulty[k] * exam.full_marks[k] / t;
    }

    float sum_of_question_variances = 0;
    for (int k = 0; k < question_count; ++k) {
        exam.question_variance[k] = 0;
        if (n > 1) { // added: one student has no variance
            for (int i = 1; i <= n; ++i) {
                const double d = exam.scores[k][i] - exam.question_sum[k] / students;
                exam.question_variance[k] = exam.question_variance[k] + d * d / (students - 1);
            }
        }
        sum_of_question_variances = float(sum_of_question_variances + exam.question_variance[k]);
    }

    if (n > 1) { // added
        for (int p = 1; p <= n; ++p) {
            const double d = exam.sorted_totals[p] - exam.mean_total;
            exam.total_variance = exam.total_variance + d * d / (students - 1);
        }
    }

    if (exam.total_variance != 0)
        exam.skewness = 3 * (exam.mean_total - exam.median) / std::sqrt(exam.total_variance);

    if (exam.total_variance * (q_count - 1) != 0)
        exam.reliability =
            q_count * (1 - sum_of_question_variances / exam.total_variance) / (q_count - 1);

    exam.min_total = exam.sorted_totals[1];
    exam.max_total = exam.sorted_totals[n];
    exam.score_range = exam.max_total - exam.min_total;

    for (int p = 1; p <= n; ++p) {
        if (exam.sorted_totals[p] >= t * 0.9)
            ++excellent_count;
        if (exam.sorted_totals[p] >= t * 0.6)
            ++pass_count;
        else
            ++exam.fail_count;
    }

    exam.excellent_rate =
        format_number(double(excellent_count) / students, QStringLiteral("#0.0#%"));
    exam.pass_rate = format_number(double(pass_count) / students, QStringLiteral("#0.0#%"));
}

} // namespace quorvel
