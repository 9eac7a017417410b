/*
 * Reduces a fill setting to a style number, clamping it while still a double so that the final
 * cast cannot overflow.
 */
#include "analyzer/core/charts/chart_settings.h"

#include "common/rounding.h"

#include <cmath>

namespace quorvel {

int chart_fill_style(double tianchong) {
    if (std::isnan(tianchong))
        return int(ChartSettings{}.tianchong);
    const double style = round_half_even(tianchong);
    if (style < 0)
        return 0;
    if (style > 7)
        return 7;
    return int(style);
}

} // namespace quorvel
