#pragma once

#include "analyzer/core/charts/chart_display_list.h"
#include "analyzer/core/state/exam_state.h"

#include <QList>
#include <QTest>

#include <cmath>
#include <vector>

namespace quorvel {

// Failure messages of QCOMPARE on display lists and their items.
inline char* toString(const ChartDisplayList& list) {
    return qstrdup(qPrintable(debug_text(list)));
}
inline char* toString(const ChartLine& item) {
    return qstrdup(qPrintable(debug_text(ChartItem(item))));
}
inline char* toString(const ChartBox& item) {
    return qstrdup(qPrintable(debug_text(ChartItem(item))));
}
inline char* toString(const ChartText& item) {
    return qstrdup(qPrintable(debug_text(ChartItem(item))));
}

// An exam with the given totals in entry order (totals[1..N]).
inline ExamState exam_with_totals(const QList<double>& totals) {
    ExamState exam;
    exam.student_count = double(totals.size());
    exam.totals.assign(1, 0.0);
    exam.totals.insert(exam.totals.end(), totals.begin(), totals.end());
    return exam;
}

// The items of one kind, in drawing order.
template <typename T> std::vector<T> items_of(const ChartDisplayList& list) {
    std::vector<T> out;
    for (const ChartItem& item : list.items) {
        if (const auto* it = std::get_if<T>(&item))
            out.push_back(*it);
    }
    return out;
}

// True when every coordinate and size in the list is a finite number.
inline bool all_finite(const ChartDisplayList& list) {
    auto ok = [](std::initializer_list<double> values) {
        for (double v : values) {
            if (!std::isfinite(v))
                return false;
        }
        return true;
    };
    if (!ok({list.width_units, list.height_units}))
        return false;
    for (const ChartItem& item : list.items) {
        if (const auto* line = std::get_if<ChartLine>(&item);
            line && !ok({line->x1, line->y1, line->x2, line->y2}))
            return false;
        if (const auto* box = std::get_if<ChartBox>(&item);
            box && !ok({box->x1, box->y1, box->x2, box->y2}))
            return false;
        if (const auto* text = std::get_if<ChartText>(&item);
            text && !ok({text->x, text->y, text->point_size}))
            return false;
    }
    return true;
}

// Equal within the rounding of a few double operations.
inline bool near(double a, double b, double tolerance = 1e-9) {
    return std::abs(a - b) <= tolerance;
}

} // namespace quorvel
