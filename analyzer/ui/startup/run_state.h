#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace quorvel {

// What belongs to this run of the program rather than to the examination.
struct RunState {
    // The installation folder, or the working folder once the report
    // template was found there.
    QString app_path;
    // The grade workbook (0) and the chart workbook (1): 1 once written.
    std::array<std::int16_t, 2> workbook_made{};
    // The desktop's menu colour at start, put back at exit.
    std::uint32_t saved_menu_color = 0;
};

} // namespace quorvel
