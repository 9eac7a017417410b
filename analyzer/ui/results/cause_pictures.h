#pragma once

#include <QImage>

namespace quorvel {

// The pictures of the cause panel's buttons, drawn rather than shipped so
// they stay sharp at any size.

// Bitmap 101 ("选择", the choice view) or 102 ("重选", the text view): the two
// characters in a small bold type on a 27 × 13 pixel bitmap, drawn at the
// given scale. Any other number gives bitmap 101.
QImage cause_view_bitmap(int number, qreal scale = 1.0);

// The size of those bitmaps at scale 1.
inline constexpr int cause_view_bitmap_width = 27;
inline constexpr int cause_view_bitmap_height = 13;

// The import button's picture: a sheet with an arrow going into it, size
// pixels square.
QImage cause_import_picture(int size);

} // namespace quorvel
