#pragma once

#include <cmath>

namespace quorvel {

// The histogram band of a total on the fixed 0 to 100 scale: floor(t/10) + 1,
// so band b holds 10(b-1) <= t < 10b, and band 10 also holds exactly 100.
// Totals above 100 count in band 10 and totals below 0 in band 1, so every
// student is in one band; a total that is not a number counts in band 1.
inline int score_band(double total) {
    const double band = std::floor(total / 10) + 1;
    if (!(band > 1))
        return 1;
    if (band >= 10)
        return 10;
    return int(band);
}

} // namespace quorvel
