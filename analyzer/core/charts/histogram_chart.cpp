#include "analyzer/core/charts/histogram_chart.h"

#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/band_counts.h"
#include "common/number_text.h"

#include <algorithm>
#include <cstdint>

namespace quorvel {

namespace {

constexpr double text_size = 7.5;

// Frame and count axis: the score axis lies at y = 13, the top of the count
// axis at y = 1, the frame runs from x = 1.2 to x = 21.5.
constexpr double axis_y = 13;
constexpr double top_y = 1;
constexpr double left_x = 1.2;
constexpr double right_x = 21.5;

} // namespace

ChartDisplayList histogram_display_list(const ExamState& exam, const ChartSettings& settings) {
    ChartDisplayList list;
    list.width_units = 22;
    list.height_units = 15;
    auto line = [&](double x1, double y1, double x2, double y2) {
        list.items.push_back(ChartLine{x1, y1, x2, y2, settings.zbcolor});
    };
    auto text = [&](double x, double y, double value) {
        list.items.push_back(ChartText{x, y, chart_text(value), text_size, settings.zbcolor});
    };

    line(left_x, top_y, left_x, axis_y);
    line(left_x, axis_y, right_x, axis_y);
    line(right_x, axis_y, right_x, top_y);
    line(right_x, top_y, left_x, top_y);

    // Two labels per band: its lowest score and its highest (0 9, 10 19, ...).
    for (int i = 0; i <= 18; ++i)
        text(i + 1.1, 13.2, i % 2 == 0 ? 5 * i : 5 * (i + 1) - 1);
    text(20.1, 13.2, 100);

    const BandCounts counts = count_score_bands(exam);
    const std::int64_t most = *std::max_element(counts.begin() + 1, counts.end());

    // The count axis reaches the next multiple of ten above the largest
    // count, so the tallest bar always stays below the top grid line.
    const std::int64_t tens = most / 10 + 1;
    for (int k = 0; k <= 5; ++k) {
        const double y = axis_y - (axis_y - top_y) * k / 5;
        text(-0.1, y - 0.4, double(2 * tens * k));
        line(left_x, y, right_x, y);
    }

    const int style = chart_fill_style(settings.tianchong);
    for (int b = 1; b <= 10; ++b) {
        const double c = double(counts[std::size_t(b)]);
        const double h = c * (axis_y - top_y) / (10.0 * double(tens));
        list.items.push_back(ChartBox{2.0 * b - 0.4, axis_y, 2.0 * b + 1.1, axis_y - h,
                                      settings.qianjing, settings.qianjing, style});
        text(2.0 * b - 0.3, axis_y - h - 1.2, c);
    }
    return list;
}

} // namespace quorvel
