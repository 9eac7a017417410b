/*
 * Draws the cause panel's button pictures with QPainter onto transparent images. Neither function
 * keeps state: one sets two characters in fixed bitmap units and lets the painter's scale enlarge
 * them, the other places every point as a fraction of the requested size.
 */
#include "analyzer/ui/results/cause_pictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quorvel {

QImage cause_view_bitmap(int number, qreal scale) {
    // Rounded up so that a fractional scale cuts nothing off: at 1.5 the drawing needs 40.5 × 19.5
    // pixels and the image gets 41 × 20.
    const int width = int(std::ceil(cause_view_bitmap_width * scale));
    const int height = int(std::ceil(cause_view_bitmap_height * scale));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Drawn in the bitmap's own 27 × 13 pixels, so the scale enlarges the
    // glyphs themselves rather than a blurred copy.
    painter.scale(scale, scale);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString characters = number == 102 ? QStringLiteral("重选") : QStringLiteral("选择");
    painter.drawText(QRectF(0, 0, cause_view_bitmap_width, cause_view_bitmap_height),
                     Qt::AlignCenter, characters);
    return image;
}

QImage cause_import_picture(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // a sheet with a folded corner and lines of text
    QPainterPath sheet;
    // At a size of 100 the sheet runs from 34 to 90 across and from 8 to 92 down, with its top
    // right corner cut between (72, 8) and (90, 26).
    sheet.moveTo(size * 0.34, size * 0.08);
    sheet.lineTo(size * 0.72, size * 0.08);
    sheet.lineTo(size * 0.9, size * 0.26);
    sheet.lineTo(size * 0.9, size * 0.92);
    sheet.lineTo(size * 0.34, size * 0.92);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(60, 90, 150), size * 0.05));
    painter.setBrush(QColor(252, 252, 255));
    painter.drawPath(sheet);
    painter.drawLine(QPointF(size * 0.72, size * 0.08), QPointF(size * 0.72, size * 0.26));
    painter.drawLine(QPointF(size * 0.72, size * 0.26), QPointF(size * 0.9, size * 0.26));
    painter.setPen(QPen(QColor(150, 160, 180), size * 0.05));
    for (const double y : {0.42, 0.58, 0.74})
        painter.drawLine(QPointF(size * 0.5, size * y), QPointF(size * 0.8, size * y));
    // an arrow coming in from the left
    painter.setPen(
        QPen(QColor(30, 140, 60), size * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    // The arrow is drawn last so that it lies over the sheet; its tip at 0.56 is inside the sheet,
    // whose left edge is at 0.34.
    const QPointF tip(size * 0.56, size * 0.58);
    painter.drawLine(QPointF(size * 0.1, size * 0.58), tip);
    painter.drawLine(tip, QPointF(size * 0.4, size * 0.42));
    painter.drawLine(tip, QPointF(size * 0.4, size * 0.74));
    return image;
}

} // namespace quorvel
