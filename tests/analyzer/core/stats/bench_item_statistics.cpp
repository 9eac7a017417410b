#include "analyzer/core/stats/item_statistics.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "tests/analyzer/core/stats/reference_item_statistics.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace quorvel;

namespace {

constexpr int question_count = 9;

// A class of the given size with nine questions of full mark 11 (total 99)
// scored in half points, drawn from a fixed seed, with its totals computed.
ExamState large_class(int students) {
    ExamState exam;
    exam.question_count = question_count;
    exam.student_count = students;
    exam.size_arrays();
    std::mt19937 random(20261202);
    std::uniform_int_distribution<int> half_points(0, 22);
    for (int q = 0; q < question_count; ++q) {
        exam.full_marks[q] = 11;
        for (int i = 1; i <= students; ++i)
            exam.scores[q][i] = half_points(random) / 2.0;
        exam.sorted_scores[q] = exam.scores[q];
    }
    exam.total_full_mark = 99;
    refresh_totals_and_ranks(exam);
    return exam;
}

// Every run starts from unsorted columns, as after score entry; restoring
// them is not timed.
void restore_columns(benchmark::State& state, ExamState& exam) {
    state.PauseTiming();
    for (int q = 0; q < question_count; ++q)
        exam.sorted_scores[q] = exam.scores[q];
    exam.size_arrays();
    state.ResumeTiming();
}

void bench_compute_item_statistics(benchmark::State& state) {
    ExamState exam = large_class(int(state.range(0)));
    const ScoreOrdering ordering =
        state.range(1) == 0 ? ScoreOrdering::sort_columns : ScoreOrdering::scores_only;
    for (auto _ : state) {
        restore_columns(state, exam);
        benchmark::DoNotOptimize(compute_item_statistics(exam, ordering));
    }
}

// The step-by-step procedure with its quadratic exchange sort, for contrast.
void bench_step_by_step(benchmark::State& state) {
    ExamState exam = large_class(int(state.range(0)));
    for (auto _ : state) {
        restore_columns(state, exam);
        reference_item_statistics(exam);
        benchmark::DoNotOptimize(exam.reliability);
    }
}

} // namespace

// Arguments: students, ordering (0 sort_columns, 1 scores_only).
BENCHMARK(bench_compute_item_statistics)
    ->ArgNames({"students", "scores_only"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(bench_step_by_step)
    ->ArgNames({"students"})
    ->Arg(2000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
