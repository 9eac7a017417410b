#pragma once

#include "analyzer/core/charts/chart_display_list.h"

#include <QColor>
#include <QImage>
#include <QSize>

namespace quorvel {

// Inner sizes of the two picture boxes of the results window, in twips
// (1440 to the inch).
inline constexpr int histogram_picture_width_twips = 4425;
inline constexpr int histogram_picture_height_twips = 2850;
inline constexpr int line_chart_picture_width_twips = 4410;
inline constexpr int line_chart_picture_height_twips = 2700;

// Pixel size of an area given in twips at the given resolution (96 dpi:
// 4425 x 2850 twips are 295 x 190 pixels).
QSize chart_pixel_size(int width_twips, int height_twips, double dots_per_inch = 96);

// The family every chart text is drawn in; it has the Chinese glyphs.
inline constexpr char chart_font_family[] = "Noto Sans CJK SC";

// Paints a display list onto an opaque RGB32 image of pixel_size: user
// coordinates map linearly onto the whole image (x / width_units * width),
// lines are 1 pixel wide, boxes are filled in their fill style, texts hang
// from their top-left corner with point sizes taken at 96 dpi (the image
// carries that resolution). Anything outside the image is clipped. An
// empty list, or one without extents, gives just the background; an empty
// pixel size gives a null image.
QImage paint_chart(const ChartDisplayList& list, QSize pixel_size,
                   const QColor& background = Qt::white);

} // namespace quorvel
