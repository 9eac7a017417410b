#include "analyzer/core/charts/line_chart.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/counted_students.h"
#include "common/number_text.h"
#include "common/rounding.h"

#include <cmath>

namespace quorvel {

namespace {

constexpr double text_size = 7.2;
constexpr BgrColour pass_line_colour = 0x000000FF; // red, whatever the settings

// Score 100 at y = 1, score 0 at y = 11 (the student axis).
double score_y(double score) {
    return 1 + (100 - score) / 10;
}

} // namespace

ChartDisplayList line_chart_display_list(const ExamState& exam, const ChartSettings& settings) {
    const int students = counted_students(exam);
    if (students == 0)
        return {};

    ChartDisplayList list;
    const double n = students;
    const double w = line_chart_student_step;
    const double r = line_chart_margin(students);
    list.width_units = n;
    list.height_units = 12;
    auto line = [&](double x1, double y1, double x2, double y2, BgrColour colour) {
        list.items.push_back(ChartLine{x1, y1, x2, y2, colour});
    };
    auto text = [&](double x, double y, const QString& s) {
        list.items.push_back(ChartText{x, y, s, text_size, settings.zbcolor});
    };
    const BgrColour axis = settings.zbcolor;

    // Axes with their arrow heads.
    line(r, 0, r, 11, axis);
    line(r, 0, r - n / 100, 0.5, axis);
    line(r, 0, r + n / 100, 0.5, axis);
    line(r, 11, n, 11, axis);
    line(n, 11, n - r + 0.03 * n, 11.2, axis);
    line(n, 11, n - r + 0.03 * n, 10.8, axis);

    // Score labels just above the height of their score; 100 is wider.
    for (int i = 1; i <= 10; ++i)
        text(i == 10 ? -n / 100 : -n / 200, 10.6 - i, chart_text(10.0 * i));
    for (int i = 1; i <= 10; ++i)
        line(r, 11 - i, r + 0.01586324 * n, 11 - i, axis);

    // Every fifth student is numbered and gets a long tick, every student a
    // short one.
    for (int i = 0; i <= students; i += 5) {
        text(r - n / 40 + w * i, 11, chart_text(i));
        line(r + w * i, 11, r + w * i, 10.5, axis);
    }
    for (int i = 1; i <= students; ++i)
        line(r + w * i, 11, r + w * i, 10.7, axis);

    // Reference lines labelled at their right end.
    if (std::isfinite(exam.mean_total)) {
        const double y = score_y(exam.mean_total);
        line(r, y, n - r, y, axis);
        text(n - r, y, chart_text(round_half_even(exam.mean_total)));
    }
    const double pass_mark = exam.total_full_mark * 0.6;
    const double pass_y = score_y(pass_mark);
    line(r, pass_y, n - r, pass_y, pass_line_colour);
    text(n - r, pass_y, chart_text(pass_mark));

    // Stars sit left of and above the student's point so the character
    // covers it; the polyline's vertices lie 0.1 left of the ticks.
    auto total = [&](int i) { return exam.totals[std::size_t(i)]; };
    auto star = [&](int i) {
        if (std::isfinite(total(i)))
            text(r - n / 150 - n / 160 + w * i, (100 - total(i)) / 10 + 0.6, QStringLiteral("*"));
    };
    for (int i = 1; i <= students - 1; ++i) {
        star(i);
        if (std::isfinite(total(i)) && std::isfinite(total(i + 1)))
            line(r - 0.1 + w * i, score_y(total(i)), r - 0.1 + w * (i + 1), score_y(total(i + 1)),
                 settings.qianjing);
    }
    star(students);
    return list;
}

} // namespace quorvel
