#pragma once

#include <QImage>

namespace quorvel_setup {

// The installed program's icon for the desktop entry: an exam sheet with a
// bar chart on a blue tile, drawn without text so it needs no fonts.
QImage program_icon_image(int size);

} // namespace quorvel_setup
