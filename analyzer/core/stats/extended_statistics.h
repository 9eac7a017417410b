#pragma once

#include "analyzer/core/state/optional_number.h"

#include <optional>
#include <span>
#include <vector>

namespace quorvel {

// How well a question's discrimination D separates the strong from the weak.
enum class DiscriminationBand { excellent, good, fair, poor };

// What may weaken a paper, per question.
enum class ItemFlag { negative_item_rest, alpha_rises_if_deleted, low_discrimination };

// The figures the field's usual tools report beside the classical ones.
// Arrays have one entry per question; nullopt where a figure is unset.
struct ExtendedStatistics {
    std::vector<std::optional<double>> item_total_correlation;
    std::vector<std::optional<double>> item_rest_correlation;
    std::optional<double> alpha;
    std::vector<std::optional<double>> alpha_if_deleted;
    std::optional<double> sd_total;
    std::optional<double> sem;
    std::optional<double> skewness_g1;
    std::optional<double> kurtosis_g2;
    std::vector<std::optional<DiscriminationBand>> discrimination_band;
    std::vector<std::vector<ItemFlag>> flags; // never unset; empty when none
};

// The record's scores and the sums already made from them.
struct ExtendedInput {
    // [question][student], students 1 to `students`; element 0 unused.
    std::span<const std::vector<double>> scores;
    // Each student's total, the sum of the student's scores in question
    // order; element 0 unused.
    std::span<const double> totals;
    std::span<const double> question_sum; // per question, over all students
    double mean_total = 0;
    std::span<const OptionalNumber> discrimination; // per question, as computed
    int students = 0;
};

// Item-total and item-rest correlation (Pearson, with T and with T minus the
// question), Cronbach's alpha in double precision and alpha without each
// question, the standard deviation of the totals (divisor N - 1), the
// standard error of measurement sd * sqrt(1 - alpha), the adjusted skewness
// and excess kurtosis of the totals (as a spreadsheet's SKEW and KURT), the
// discrimination bands (>= 0.40, 0.30, 0.20) and the flags. A figure is unset
// where it has no value: too few students or questions, a variance of 0 (all
// values equal), alpha outside 0..1 for the standard error, a discrimination
// that is unset; a flag is raised only from set figures. Never a NaN or an
// infinity: a figure that would not be finite is unset. One pass over the
// scores; questions are the size of `scores`, all the spans must hold them.
ExtendedStatistics compute_extended_statistics(const ExtendedInput& input);

} // namespace quorvel
