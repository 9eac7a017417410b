#pragma once

#include <QIcon>
#include <QPixmap>

namespace quorvel {

// Pictures of the course form's buttons and strip, drawn rather than
// shipped so they stay sharp at any size.
enum class CoursePicture { confirm, new_copy, help, exit };

QPixmap course_button_picture(CoursePicture picture, int size);
QPixmap strip_picture(int size);
QIcon program_icon();

} // namespace quorvel
