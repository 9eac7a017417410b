#pragma once

#include <QString>
#include <QStringList>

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

// The totals-list line shown while scores are being entered: the student
// number "00", six dashes and the running sum ("01------85.5").
QString entry_total_line(int student, float running_sum);
