#include "common/rounding.h"

#include <cmath>

double round_half_even(double v) {
    // From 2^52 on every double is whole; below, v - floor(v) is exact.
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0)
        return v;
    const double below = std::floor(v);
    const double fraction = v - below;
    double result = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        result = below + 1.0;
    return std::copysign(result, v); // -0.4 gives -0, as nearbyint
}
