/*
 * Renders chart items and whole display lists as plain text, one line per item after a line with
 * the chart's extents.
 */
#include "analyzer/core/charts/chart_display_list.h"

#include <type_traits>

namespace quorvel {

namespace {

// Twelve significant digits hide rounding noise: 0.1 + 0.2 prints as 0.3.
QString number(double v) {
    return QString::number(v, 'g', 12);
}

// Padded to six digits in stored order, so 0xFF, pure red, gives #0000ff.
QString colour_text(BgrColour colour) {
    return QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0'));
}

QString corners(double x1, double y1, double x2, double y2) {
    return QStringLiteral("%1 %2 %3 %4").arg(number(x1), number(y1), number(x2), number(y2));
}

} // namespace

QString debug_text(const ChartItem& item) {
    return std::visit(
        [](const auto& it) -> QString {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, ChartLine>) {
                return QStringLiteral("line %1 %2")
                    .arg(corners(it.x1, it.y1, it.x2, it.y2), colour_text(it.colour));
            } else if constexpr (std::is_same_v<T, ChartBox>) {
                // The style is an int, so it needs its own arg() call, which fills the remaining
                // %4.
                return QStringLiteral("box %1 %2 %3 style %4")
                    .arg(corners(it.x1, it.y1, it.x2, it.y2), colour_text(it.outline),
                         colour_text(it.fill))
                    .arg(it.fill_style);
            } else {
                // One arg() call fills all places in a single pass, so a "%1" inside the item's
                // text stays as it is.
                return QStringLiteral("text %1 %2 \"%3\" %4pt %5")
                    .arg(number(it.x), number(it.y), it.text, number(it.point_size),
                         colour_text(it.colour));
            }
        },
        item);
}

QString debug_text(const ChartDisplayList& list) {
    QString out =
        QStringLiteral("chart %1 x %2\n").arg(number(list.width_units), number(list.height_units));
    for (const ChartItem& item : list.items)
        out += debug_text(item) + QLatin1Char('\n');
    return out;
}

} // namespace quorvel
