#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvel {

struct ExamState;

// Recomputes from the score matrix, from scratch: question_sum, grand_sum,
// mean_total, totals, sorted_totals, median and the rank table (ranks[0][p]
// the total at sorted position p in single precision, ranks[1][p] its dense
// rank: 1 plus the number of distinct totals above it). Returns the lines of
// the totals list, one per student in entry order: number "#00", dashes up
// to width 8, total, dashes up to a further width 8, rank ("03------87.5----2").
// A number or total text of 8 characters or more gets exactly one dash.
// A student's rank is that of the first sorted position whose total equals
// the student's at single precision, so totals that differ only beyond
// single precision all take the rank of the lowest of them.
//
// Needs question_count and student_count of at least 1 and the arrays sized
// for them (ExamState::size_arrays). When they are not, or when a student's
// total is not a number (a NaN score), it returns an empty list and leaves
// the record unchanged.
QStringList refresh_totals_and_ranks(ExamState& exam);

// refresh_totals_and_ranks without the totals list, for callers that need a
// million students' ranks but none of the lines: the same record, and when
// student_ranks is given, student_ranks[i] the rank the list shows for
// student i (element 0 is 0 and unused). False where the other returns an
// empty list, leaving the record and student_ranks unchanged.
bool refresh_totals_and_ranks_only(ExamState& exam, std::vector<float>* student_ranks = nullptr);

// One distinct value of a sequence and how often it occurs.
struct ValueCount {
    double value;
    std::size_t count;
};

// The distinct values of [first, last) in ascending order with their counts:
// the sorted sequence in run-length form, found in linear time when the
// values repeat, as scores and totals in half points do. Values are told
// apart by their bits, so -0 and 0 are two runs, -0 first; written out, the
// runs are a permutation of the values in ascending order. When run_of is
// given, run_of[i] becomes the index of the run holding first[i]. nullopt,
// run_of then unspecified, when there are more than max_distinct values or
// one is a NaN: the caller sorts instead.
std::optional<std::vector<ValueCount>>
count_distinct_values(const double* first, const double* last, std::size_t max_distinct,
                      std::vector<std::uint32_t>* run_of = nullptr);

// The most distinct values worth counting among n: beyond it sorting costs
// about as much as counting.
std::size_t distinct_values_worth_counting(std::size_t n);

// The totals-list line shown while scores are being entered: the student
// number "00", six dashes and the running sum ("01------85.5").
QString entry_total_line(int student, float running_sum);

} // namespace quorvel
