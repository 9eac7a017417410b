/*
 * Draws button pictures and the program icon with vector shapes whose coordinates and pen widths
 * are fractions of the requested size, so one set of proportions serves every size. Each public
 * picture function starts from a transparent square pixmap and an antialiased painter;
 * course_button_picture then passes the painter to one helper, while strip_picture draws directly.
 * program_icon reuses strip_picture for its several sizes.
 */
#include "analyzer/ui/startup/button_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

QPixmap blank_pixmap(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content; the transparent fill lets the button's own background
    // show around the shape.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void draw_round_badge(QPainter& painter, int size, const QColor& colour) {
    painter.setPen(QPen(colour.darker(140), size * 0.04));
    painter.setBrush(colour);
    // The pen straddles the ellipse's edge, so the badge reaches slightly past the rectangle. At
    // size 50 the rectangle runs from 4 to 46 and the 2 pixel pen extends the badge to 3 and 47.
    painter.drawEllipse(QRectF(size * 0.08, size * 0.08, size * 0.84, size * 0.84));
}

void draw_confirm(QPainter& painter, int size) {
    draw_round_badge(painter, size, QColor(46, 160, 67));
    QPainterPath tick;
    tick.moveTo(size * 0.28, size * 0.52);
    tick.lineTo(size * 0.44, size * 0.68);
    tick.lineTo(size * 0.74, size * 0.34);
    painter.setPen(QPen(Qt::white, size * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The badge leaves its brush set on the painter. Clearing it keeps drawPath to the stroke,
    // since an open path is otherwise filled as if its ends were joined.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

void draw_new_copy(QPainter& painter, int size) {
    // a sheet with a folded corner and a plus
    QPainterPath sheet;
    // The outline cuts the top right corner from (0.6, 0.1) to (0.8, 0.3); the two lines drawn
    // after it meet at (0.6, 0.3) and turn the cut into a fold.
    sheet.moveTo(size * 0.22, size * 0.1);
    sheet.lineTo(size * 0.6, size * 0.1);
    sheet.lineTo(size * 0.8, size * 0.3);
    sheet.lineTo(size * 0.8, size * 0.9);
    sheet.lineTo(size * 0.22, size * 0.9);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(60, 90, 150), size * 0.04));
    painter.setBrush(QColor(250, 250, 255));
    painter.drawPath(sheet);
    painter.drawLine(QPointF(size * 0.6, size * 0.1), QPointF(size * 0.6, size * 0.3));
    painter.drawLine(QPointF(size * 0.6, size * 0.3), QPointF(size * 0.8, size * 0.3));
    painter.setPen(QPen(QColor(230, 120, 20), size * 0.1, Qt::SolidLine, Qt::RoundCap));
    // The plus is centred on (0.51, 0.61), midway between the sheet's sides at 0.22 and 0.8, with
    // arms of 0.16 each way.
    painter.drawLine(QPointF(size * 0.51, size * 0.45), QPointF(size * 0.51, size * 0.77));
    painter.drawLine(QPointF(size * 0.35, size * 0.61), QPointF(size * 0.67, size * 0.61));
}

void draw_help(QPainter& painter, int size) {
    draw_round_badge(painter, size, QColor(40, 110, 200));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // A pixel size, unlike a point size, ties the glyph to the picture and not to the screen's
    // resolution. The fraction is cut off: size 32 gives 19.
    font.setPixelSize(int(size * 0.6));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
}

void draw_exit(QPainter& painter, int size) {
    // an open door with an arrow leaving it
    painter.setPen(QPen(QColor(120, 70, 30), size * 0.04));
    painter.setBrush(QColor(200, 140, 80));
    painter.drawRect(QRectF(size * 0.14, size * 0.1, size * 0.42, size * 0.8));
    painter.setBrush(QColor(120, 70, 30));
    painter.drawEllipse(QPointF(size * 0.47, size * 0.52), size * 0.035, size * 0.035);
    QPainterPath arrow;
    // The shaft starts inside the door, whose right edge is at 0.56, so the arrow must be drawn
    // after it to appear to leave through it.
    arrow.moveTo(size * 0.5, size * 0.5);
    arrow.lineTo(size * 0.88, size * 0.5);
    painter.setPen(
        QPen(QColor(210, 40, 40), size * 0.09, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
    painter.drawLine(QPointF(size * 0.88, size * 0.5), QPointF(size * 0.74, size * 0.36));
    painter.drawLine(QPointF(size * 0.88, size * 0.5), QPointF(size * 0.74, size * 0.64));
}

} // namespace

QPixmap course_button_picture(CoursePicture picture, int size) {
    QPixmap pixmap = blank_pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A value outside the four cases draws nothing and yields a fully transparent pixmap.
    switch (picture) {
    case CoursePicture::confirm:
        draw_confirm(painter, size);
        break;
    case CoursePicture::new_copy:
        draw_new_copy(painter, size);
        break;
    case CoursePicture::help:
        draw_help(painter, size);
        break;
    case CoursePicture::exit:
        draw_exit(painter, size);
        break;
    }
    return pixmap;
}

QPixmap strip_picture(int size) {
    // an open exam booklet
    QPixmap pixmap = blank_pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 40, 40), size * 0.06));
    painter.setBrush(QColor(255, 250, 235));
    // The pages are 0.04 apart but the pen is 0.06 wide, so their inner outlines overlap and form
    // the spine: at size 100 the left one reaches 51 and the right one starts at 49.
    painter.drawRect(QRectF(size * 0.08, size * 0.18, size * 0.4, size * 0.64));
    painter.drawRect(QRectF(size * 0.52, size * 0.18, size * 0.4, size * 0.64));
    painter.setPen(QPen(QColor(150, 150, 150), size * 0.04));
    for (double y : {0.35, 0.5, 0.65}) {
        painter.drawLine(QPointF(size * 0.15, size * y), QPointF(size * 0.41, size * y));
        painter.drawLine(QPointF(size * 0.59, size * y), QPointF(size * 0.85, size * y));
    }
    return pixmap;
}

QIcon program_icon() {
    QIcon icon;
    // Each size is drawn afresh, not scaled from one picture, so QIcon can choose the pixmap that
    // best fits the size asked for.
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(strip_picture(size));
    return icon;
}

} // namespace quorvel
