/*
 * Reduces scores and totals to sums of deviations, corrects these for any error in the supplied
 * means, and derives the figures from them. The totals are summed first, because the work per
 * question, which may run on several threads, reads their results. Each question writes only its
 * own slots, so sums across questions wait until that work has finished. Bands and flags come
 * last, since they compare finished figures.
 */
#include "analyzer/core/stats/extended_statistics.h"

#include "analyzer/core/stats/for_each_question.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quorvel {

namespace {

// Sums of deviations from a provisional mean (the mean of the existing sums).
// Shifting them to the exact mean afterwards gives the accuracy of a second
// pass without reading the scores again.
struct CentredSums {
    // The sum of the deviations themselves; it would be 0 with an exact mean, so it measures the
    // mean's error.
    double s1 = 0;
    double s2 = 0;
};

// Must pass before any element is read. With 30 students the totals and each score column need at
// least 31 entries; longer ones are accepted.
bool shapes_fit(const ExtendedInput& input) {
    const std::size_t questions = input.scores.size();
    const std::size_t entries = std::size_t(input.students) + 1; // slot 0 unused
    if (input.students < 1 || input.totals.size() < entries ||
        input.question_sum.size() < questions || input.discrimination.size() < questions)
        return false;
    return std::all_of(
        input.scores.begin(), input.scores.end(),
        [entries](const std::vector<double>& column) { return column.size() >= entries; });
}

// Catches the NaN of 0 / 0 and overflowed infinities, so callers can divide first and test
// afterwards.
std::optional<double> finite_or_unset(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounding may carry a correlation a hair beyond ±1. The roots are taken
// one by one so that large scores do not overflow the product.
std::optional<double> correlation(double cross, double first_squares, double second_squares) {
    // With both sums of squares at 1e200 their product would overflow, while the product of the
    // roots is about 1e200.
    const std::optional<double> r =
        finite_or_unset(cross / (std::sqrt(first_squares) * std::sqrt(second_squares)));
    if (!r)
        return std::nullopt;
    return std::clamp(*r, -1.0, 1.0);
}

// Bounds are tested from the highest down and belong to the upper band: 0.30 is good, 0.29 fair. A
// negative value is poor.
std::optional<DiscriminationBand> band_of(const OptionalNumber& discrimination) {
    if (!discrimination.is_set())
        return std::nullopt;
    const double d = discrimination;
    if (d >= 0.40)
        return DiscriminationBand::excellent;
    if (d >= 0.30)
        return DiscriminationBand::good;
    if (d >= 0.20)
        return DiscriminationBand::fair;
    return DiscriminationBand::poor;
}

} // namespace

ExtendedStatistics compute_extended_statistics(const ExtendedInput& input) {
    const std::size_t q_count = input.scores.size();
    ExtendedStatistics result;
    // Sized before the shape check, so even the early return gives one entry per question.
    result.item_total_correlation.assign(q_count, std::nullopt);
    result.item_rest_correlation.assign(q_count, std::nullopt);
    result.alpha_if_deleted.assign(q_count, std::nullopt);
    result.discrimination_band.assign(q_count, std::nullopt);
    result.flags.assign(q_count, {});
    if (!shapes_fit(input))
        return result;

    const int n = input.students;
    const double students = n;
    const double questions = double(q_count);
    const double* const totals = input.totals.data();

    // The totals: their centred powers, and whether they are all equal (a
    // variance of 0 is told by the values, not by a rounded sum).
    const double mean_total = input.mean_total;
    double t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    bool totals_equal = true;
    for (int i = 1; i <= n; ++i) {
        const double d = totals[i] - mean_total;
        const double d2 = d * d;
        t1 += d;
        t2 += d2;
        t3 += d2 * d;
        t4 += d2 * d2;
        totals_equal &= totals[i] == totals[1];
    }
    // Moments about the exact mean: shift by c = t1 / N.
    const double c = t1 / students;
    // The squares about a mean that is off by c are too large by N * c * c, which equals t1 * c.
    // Totals 1, 2, 3 with a supplied mean of 1 give t1 = 3, t2 = 5, c = 1, and 5 - 3 = 2 is the
    // exact sum.
    const double total_squares = totals_equal ? 0 : t2 - t1 * c;
    // The cubes and fourth powers of (d - c), expanded and summed term by term, need only t1 to
    // t4.
    const double total_cubes = t3 - 3 * c * t2 + 3 * c * c * t1 - students * c * c * c;
    const double total_fourths =
        t4 - 4 * c * t3 + 6 * c * c * t2 - 4 * c * c * c * t1 + students * c * c * c * c;

    // Each question with the rest of its student's total (T minus the score).
    std::vector<double> item_squares(q_count, 0.0);
    std::vector<double> rest_squares(q_count, 0.0);
    std::vector<char> rest_equal(q_count, 1); // not vector<bool>: questions run on several threads
    for_each_question(int(q_count), n, [&](int question) {
        const std::size_t k = std::size_t(question);
        const double* const column = input.scores[k].data();
        const double mean = input.question_sum[k] / students;
        const double first_rest = totals[1] - column[1];
        CentredSums item;
        double item_rest = 0, rests = 0;
        bool item_equal = true, rest_same = true;
        for (int i = 1; i <= n; ++i) {
            const double d = column[i] - mean;
            // The rest's deviation is the total's minus the question's, so its sum over the
            // students is t1 - item.s1, as used below.
            const double r = (totals[i] - mean_total) - d;
            item.s1 += d;
            item.s2 += d * d;
            item_rest += d * r;
            rests += r * r;
            item_equal &= column[i] == column[1];
            // Compares the rests themselves, since a rounded sum of squares might miss 0 when they
            // are all equal.
            rest_same &= totals[i] - column[i] == first_rest;
        }
        const double rest_s1 = t1 - item.s1;
        item_squares[k] = item_equal ? 0 : item.s2 - item.s1 * item.s1 / students;
        rest_squares[k] = rest_same ? 0 : rests - rest_s1 * rest_s1 / students;
        rest_equal[k] = rest_same;
        const double cross = item_rest - item.s1 * rest_s1 / students;
        // The total is question plus rest, so its cross sum with the question is the question's
        // own squares plus cross. This saves a further sum in the loop.
        if (n >= 2 && !item_equal && !totals_equal)
            result.item_total_correlation[k] =
                correlation(item_squares[k] + cross, item_squares[k], total_squares);
        if (n >= 2 && !item_equal && !rest_same)
            result.item_rest_correlation[k] = correlation(cross, item_squares[k], rest_squares[k]);
    });

    // The divisor N - 1 needs two students. Equal totals still give a standard deviation, namely
    // 0.
    if (n >= 2) {
        const double divisor = students - 1;
        const double total_variance = total_squares / divisor;
        result.sd_total = finite_or_unset(std::sqrt(total_variance));
        // Two questions of variance 1 and a total variance of 3 give 2 / 1 * (1 - 2 / 3), about
        // 0.67.
        if (q_count >= 2 && !totals_equal) {
            double variance_sum = 0;
            for (std::size_t k = 0; k < q_count; ++k)
                variance_sum += item_squares[k] / divisor;
            result.alpha =
                finite_or_unset(questions / (questions - 1) * (1 - variance_sum / total_variance));
        }
        // Leaving one question out must leave at least two, or questions - 2 would be 0. The
        // rest's variance stands in for the total variance.
        for (std::size_t k = 0; q_count >= 3 && k < q_count; ++k) {
            if (rest_equal[k])
                continue;
            // Adding up the other variances anew takes time quadratic in the questions, but avoids
            // the cancellation of subtracting one from the full sum.
            double others = 0;
            for (std::size_t j = 0; j < q_count; ++j) {
                if (j != k)
                    others += item_squares[j] / divisor;
            }
            result.alpha_if_deleted[k] = finite_or_unset(
                (questions - 1) / (questions - 2) * (1 - others / (rest_squares[k] / divisor)));
        }
        // Alpha can be negative, and above 1 the root would have no real value. A deviation of 10
        // with alpha 0.84 gives 10 * 0.4 = 4.
        if (result.alpha && result.sd_total && *result.alpha >= 0 && *result.alpha <= 1)
            result.sem = finite_or_unset(*result.sd_total * std::sqrt(1 - *result.alpha));
    }

    // Skewness and kurtosis in the spreadsheet's adjusted forms.
    if (!totals_equal) {
        // Totals that differ imply at least two students, so the divisor is not 0.
        const double s = std::sqrt(total_squares / (students - 1));
        // The factors students - 2 here and students - 3 below set the minimum of three and four
        // students.
        if (n >= 3)
            result.skewness_g1 = finite_or_unset(students / ((students - 1) * (students - 2)) *
                                                 (total_cubes / (s * s * s)));
        if (n >= 4)
            result.kurtosis_g2 = finite_or_unset(
                students * (students + 1) / ((students - 1) * (students - 2) * (students - 3)) *
                    (total_fourths / (s * s * s * s)) -
                3 * (students - 1) * (students - 1) / ((students - 2) * (students - 3)));
    }

    // The order of the pushes fixes the order in which hint_text later joins the hints.
    for (std::size_t k = 0; k < q_count; ++k) {
        result.discrimination_band[k] = band_of(input.discrimination[k]);
        std::vector<ItemFlag>& flags = result.flags[k];
        const std::optional<double>& rest_r = result.item_rest_correlation[k];
        if (rest_r && *rest_r < 0)
            flags.push_back(ItemFlag::negative_item_rest);
        const std::optional<double>& without = result.alpha_if_deleted[k];
        // Strictly greater: a question whose removal leaves alpha unchanged is not flagged.
        if (without && result.alpha && *without > *result.alpha)
            flags.push_back(ItemFlag::alpha_rises_if_deleted);
        // An unset band compares unequal to poor, so it raises no flag.
        if (result.discrimination_band[k] == DiscriminationBand::poor)
            flags.push_back(ItemFlag::low_discrimination);
    }
    return result;
}

} // namespace quorvel
