#pragma once

#include "analyzer/core/state/optional_number.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

// Numbers start at 0 and texts empty; the per-question statistics start unset
// (reading as 0). Indexing follows the windows: questions count from 0,
// students and sorted positions from 1 (element 0 of those arrays is never
// used), bands from 1.

// What the teacher gives: the course, the counts, the full marks and every
// student's scores.
struct ExamRecord {
    QString course_name;
    QString class_name;
    QString teacher;
    QString exam_time;
    int question_count = 0;
    int student_count = 0;

    std::vector<double> full_marks;
    std::int16_t total_full_mark = 0;

    // [question][student].
    std::vector<std::vector<double>> scores;

    int questions() const { return question_count; }
    int students() const { return student_count; }
};

// What is computed from the record: totals, ranks, the item and paper
// statistics, the histogram's bands and the cause analysis.
struct ExamAnalysis {
    // Each question's scores, sorted column by column by the statistics.
    std::vector<std::vector<double>> sorted_scores;

    // Totals and ranking.
    std::vector<double> question_sum;
    double grand_sum = 0;
    double mean_total = 0;
    std::vector<double> totals;
    std::vector<double> sorted_totals;
    float median = 0;
    // ranks[0][p] the total at sorted position p, ranks[1][p] its rank.
    std::array<std::vector<float>, 2> ranks;

    // Item and paper statistics.
    std::vector<OptionalNumber> low_mean;
    std::vector<OptionalNumber> high_mean;
    std::vector<OptionalNumber> discrimination;
    std::vector<OptionalNumber> difficulty;
    std::vector<OptionalNumber> question_variance;
    OptionalNumber paper_difficulty;
    OptionalNumber paper_discrimination;
    OptionalNumber mean_discrimination;
    OptionalNumber total_variance;
    OptionalNumber skewness;
    OptionalNumber reliability;
    OptionalNumber max_total;
    OptionalNumber min_total;
    OptionalNumber score_range;
    QString pass_rate;
    QString excellent_rate;
    std::int32_t fail_count = 0; // wide enough for every class size
    std::int32_t excellent_count = 0;

    // Results view.
    std::array<std::int32_t, 11> band_counts{}; // bands 1 to 10; a whole class may share one
    QString cause_text;
};

// The record and its analysis together, as the statistics, the result texts
// and the documents read them.
struct ExamState : ExamRecord, ExamAnalysis {
    // True once the arrays are sized for the counts.
    bool arrays_sized = false;

    // Whether size_arrays gives sorted_scores room: a whole class analysed at
    // once finds its groups from the scores and needs no second copy.
    enum class SortedScores { sized, left_as_they_are };

    // Sizes the arrays for the current counts. Scores, full marks, totals
    // and ranks keep their contents; the five per-question statistics are
    // made unset.
    void size_arrays(SortedScores sorted = SortedScores::sized);
};

} // namespace quorvel
