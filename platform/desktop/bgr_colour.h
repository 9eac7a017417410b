#pragma once

#include <QColor>

#include <cstdint>

// Colours travel through the program as 24-bit values 0x00BBGGRR.
inline QColor colour_from_bgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

inline std::uint32_t bgr_from_colour(const QColor& colour) {
    return std::uint32_t(colour.red()) | std::uint32_t(colour.green()) << 8 |
           std::uint32_t(colour.blue()) << 16;
}
