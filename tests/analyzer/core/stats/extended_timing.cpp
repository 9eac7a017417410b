// Times compute_extended_statistics on a generated class (run by
// scripts/bench-extended.sh, not a test): nine questions of half points as the
// score-entry window writes them, the totals and sums made as the record
// makes them. Prints the best of five runs in seconds.
//   quorvel_extended_timing [STUDENTS]

#include "analyzer/core/stats/extended_statistics.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace quorvel;

int main(int argc, char** argv) {
    const int students = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const std::vector<double> full_marks = {10, 10, 10, 10, 10, 10, 10, 15, 15};
    const std::size_t questions = full_marks.size();
    std::mt19937 random(20240601);
    std::vector<std::vector<double>> scores(questions,
                                            std::vector<double>(std::size_t(students) + 1, 0.0));
    std::vector<double> totals(std::size_t(students) + 1, 0.0);
    std::vector<double> question_sum(questions, 0.0);
    for (std::size_t k = 0; k < questions; ++k) {
        std::uniform_int_distribution<int> half_points(0, int(2 * full_marks[k]));
        for (int i = 1; i <= students; ++i) {
            scores[k][std::size_t(i)] = half_points(random) / 2.0;
            question_sum[k] += scores[k][std::size_t(i)];
        }
    }
    for (int i = 1; i <= students; ++i)
        for (std::size_t k = 0; k < questions; ++k)
            totals[std::size_t(i)] += scores[k][std::size_t(i)];
    double grand_sum = 0;
    for (double sum : question_sum)
        grand_sum += sum;
    const std::vector<OptionalNumber> discrimination(questions, OptionalNumber(0.3));
    const ExtendedInput input{scores,         totals,  question_sum, grand_sum / students,
                              discrimination, students};

    double best = 1e9;
    double alpha = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const ExtendedStatistics figures = compute_extended_statistics(input);
        const auto end = std::chrono::steady_clock::now();
        alpha = figures.alpha.value_or(0);
        best = std::min(best, std::chrono::duration<double>(end - start).count());
    }
    std::printf("%.4f\n", best);
    std::fprintf(stderr, "alpha %.6f\n", alpha); // keeps the computation from being dropped
    return 0;
}
