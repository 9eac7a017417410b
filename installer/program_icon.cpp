/*
 * Draws the icon in code at the pixel size the caller asks for. Positions and widths are fractions
 * of the side, so the proportions hold at each size. Painting runs from back to front: tile,
 * sheet, grey lines, bars.
 */
#include "installer/program_icon.h"

#include <QLinearGradient>
#include <QPainter>

namespace quorvel_setup {

QImage program_icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;

    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(52, 120, 210));
    tile.setColorAt(1, QColor(22, 70, 150));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);

    painter.setBrush(QColor(255, 252, 240));
    painter.drawRect(QRectF(s * 0.22, s * 0.14, s * 0.56, s * 0.72));
    painter.setPen(QPen(QColor(170, 170, 170), s * 0.03));
    for (double y : {0.26, 0.36})
        painter.drawLine(QPointF(s * 0.3, s * y), QPointF(s * 0.7, s * y));

    painter.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(230, 120, 20), QColor(46, 160, 67), QColor(200, 50, 50)};
    const double heights[] = {0.18, 0.32, 0.24};
    // The bars stand on a common baseline at 0.78 of the side. For i = 1, left is 0.44 and the top
    // is 0.78 - 0.32 = 0.46.
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(bars[i]);
        const double left = 0.3 + 0.14 * i;
        painter.drawRect(QRectF(s * left, s * (0.78 - heights[i]), s * 0.1, s * heights[i]));
    }
    return image;
}

} // namespace quorvel_setup
