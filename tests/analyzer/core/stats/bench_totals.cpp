#include "analyzer/core/stats/totals_and_ranks.h"

#include "analyzer/core/state/exam_state.h"
#include "tests/analyzer/core/stats/reference_totals_and_ranks.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace quorvel;

namespace {

constexpr int question_count = 9;

// A class of the given size with nine questions, drawn from a fixed seed:
// scored in half points up to 12 (many tied totals, as in a real class), or
// with two decimals up to 100 (nearly every total distinct).
ExamState large_class(int students, bool two_decimals) {
    ExamState exam;
    exam.question_count = question_count;
    exam.student_count = students;
    exam.size_arrays();
    std::mt19937 random(20261201);
    std::uniform_int_distribution<int> steps(0, two_decimals ? 10000 : 24);
    const double step_count = two_decimals ? 100.0 : 2.0;
    for (int q = 0; q < question_count; ++q) {
        for (int i = 1; i <= students; ++i)
            exam.scores[q][i] = steps(random) / step_count;
    }
    return exam;
}

void bench_refresh_totals_and_ranks(benchmark::State& state) {
    ExamState exam = large_class(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QStringList lines = refresh_totals_and_ranks(exam);
        benchmark::DoNotOptimize(lines);
    }
}

// The step-by-step procedure with its quadratic sort and lookup, for contrast.
void bench_step_by_step(benchmark::State& state) {
    ExamState exam = large_class(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        QStringList lines = reference_totals_and_ranks(exam);
        benchmark::DoNotOptimize(lines);
    }
}

} // namespace

// Arguments: students, two decimals (0 or 1).
BENCHMARK(bench_refresh_totals_and_ranks)
    ->ArgNames({"students", "two_decimals"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bench_step_by_step)
    ->ArgNames({"students", "two_decimals"})
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
