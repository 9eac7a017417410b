#pragma once

#include <cstdint>

namespace quorvel {

// The chart settings the results window holds for both charts; the values
// are those the window starts with.
struct ChartSettings {
    std::uint32_t zbcolor = 0x00FF0000;  // axis colour (frame, grid, ticks, texts), blue
    std::uint32_t qianjing = 0x000000FF; // chart colour (bars, polyline), red
    double tianchong = 5;                // bar fill style 0..7
};

// The fill style number for tianchong: rounded to a whole number, halves to
// the even neighbour, and kept within 0..7 (not-a-number gives the default 5).
int chart_fill_style(double tianchong);

} // namespace quorvel
