#pragma once

#include <QImage>

namespace quorvel {

// The results window's 13 × 13 toolbar and menu bitmaps, numbered as the
// window addresses them: 103 open folder, 104 floppy disk, 105 page with
// magnifier, 106 small coloured chart, 107 FILL over coloured bars, 108 two
// axis arrows, 109 door with an arrow, 110 red cross.
QImage toolbar_bitmap(int number);

} // namespace quorvel
