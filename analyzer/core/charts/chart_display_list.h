#pragma once

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace quorvel {

// Colours in a display list are 24-bit values 0x00BBGGRR.
using BgrColour = std::uint32_t;

// A straight line from (x1, y1) to (x2, y2).
struct ChartLine {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    BgrColour colour = 0;

    bool operator==(const ChartLine&) const = default;
};

// A rectangle with opposite corners (x1, y1) and (x2, y2), outlined and
// filled with one of the eight fill styles.
struct ChartBox {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    BgrColour outline = 0;
    BgrColour fill = 0;
    // 0 solid, 1 none, 2 horizontal, 3 vertical, 4 diagonal top left to
    // bottom right, 5 diagonal bottom left to top right, 6 cross, 7 diagonal
    // cross.
    int fill_style = 0;

    bool operator==(const ChartBox&) const = default;
};

// A text whose top-left corner is at (x, y).
struct ChartText {
    double x = 0;
    double y = 0;
    QString text;
    double point_size = 0;
    BgrColour colour = 0;

    bool operator==(const ChartText&) const = default;
};

using ChartItem = std::variant<ChartLine, ChartBox, ChartText>;

// What a chart shows: its user coordinate extents (x from 0 at the left to
// width_units at the right, y from 0 at the top to height_units at the
// bottom) and the items in drawing order. An empty list draws nothing.
struct ChartDisplayList {
    double width_units = 0;
    double height_units = 0;
    std::vector<ChartItem> items;

    bool empty() const { return items.empty(); }
    bool operator==(const ChartDisplayList&) const = default;
};

// One line of text per item, for test failure messages and debugging:
// "line 1.2 1 1.2 13 #ff0000", "box ... style 5", "text 1.1 13.2 \" 0 \" 7.5pt #ff0000".
// Colours are written as 0xBBGGRR.
QString debug_text(const ChartItem& item);
QString debug_text(const ChartDisplayList& list);

} // namespace quorvel
