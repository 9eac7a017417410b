#pragma once

#include "analyzer/core/charts/chart_display_list.h"
#include "analyzer/core/charts/chart_settings.h"

namespace quorvel {

struct ExamState;

// Horizontal distance between two neighbouring students, in x units.
inline constexpr double line_chart_student_step = 0.872332112;

// The x of student 0 and of the score axis for N students; students 0..N
// then span this margin to N minus it.
inline double line_chart_margin(int students) {
    return students * 0.12766788799999995 / 2;
}

// The line chart of every student's total in entry order, in user
// coordinates 0..N x 0..12: score and student axes, the mean line, the pass
// line (60 % of the full mark, always red), a star per student and the
// polyline joining them. No students give an empty list. A total that is not
// a finite number gets no star and no segment.
ChartDisplayList line_chart_display_list(const ExamState& exam, const ChartSettings& settings);

} // namespace quorvel
