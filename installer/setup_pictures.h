#pragma once

#include <QPixmap>
#include <QString>

namespace quorvel_setup {

// The wizard's pictures, drawn rather than shipped so they stay sharp.
enum class SetupIcon { licence, folder, disk, finished };

// A button's label drawn as its picture.
QPixmap button_label_picture(const QString& label, QSize size);
// The tall picture on the welcome page.
QPixmap welcome_picture(QSize size);
// The product name in the header strip of the licence page.
QPixmap banner_picture(QSize size);
QPixmap setup_icon(SetupIcon icon, int size);

} // namespace quorvel_setup
