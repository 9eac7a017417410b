/*
 * Paints the wizard's pictures on pixmaps of the size requested. The shapes are laid out as
 * fractions of that size, so one set of numbers serves each resolution. The small icons share a
 * transparent square, and setup_icon picks the helper that draws on it. The welcome picture fills
 * its own background and reuses the program icon, while the button labels and the banner are plain
 * text on a transparent ground.
 */
#include "installer/setup_pictures.h"

#include "installer/program_icon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quorvel_setup {

namespace {

// Sized in pixels rather than points, so text grows with its picture and not with the screen's
// resolution. The fraction is cut off: a label picture 20 high asks for 12.4 and gets 12. The
// lower bound of 1 is there because Qt does not accept a pixel size of zero.
QFont picture_font(double pixel_size, bool bold) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(qMax(1, int(pixel_size)));
    font.setBold(bold);
    return font;
}

// A new QPixmap holds undefined pixels until it is filled, so the fill must come before any
// painting.
QPixmap blank(QSize size) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void draw_licence(QPainter& painter, double s) {
    // a sheet with lines and a red seal
    painter.setPen(QPen(QColor(90, 90, 120), s * 0.04));
    painter.setBrush(QColor(255, 253, 245));
    painter.drawRect(QRectF(s * 0.18, s * 0.08, s * 0.56, s * 0.8));
    painter.setPen(QPen(QColor(150, 150, 150), s * 0.04));
    for (double y : {0.24, 0.36, 0.48})
        painter.drawLine(QPointF(s * 0.28, s * y), QPointF(s * 0.64, s * y));
    painter.setPen(QPen(QColor(150, 20, 20), s * 0.03));
    // The seal is drawn last to lie over the sheet's edge: it reaches 0.66 + 0.17 = 0.83, while
    // the sheet ends at 0.18 + 0.56 = 0.74.
    painter.setBrush(QColor(210, 40, 40));
    painter.drawEllipse(QPointF(s * 0.66, s * 0.72), s * 0.17, s * 0.17);
}

void draw_folder(QPainter& painter, double s) {
    QPainterPath folder;
    folder.moveTo(s * 0.08, s * 0.24);
    folder.lineTo(s * 0.38, s * 0.24);
    folder.lineTo(s * 0.46, s * 0.34);
    folder.lineTo(s * 0.92, s * 0.34);
    folder.lineTo(s * 0.92, s * 0.84);
    folder.lineTo(s * 0.08, s * 0.84);
    folder.closeSubpath();
    painter.setPen(QPen(QColor(170, 120, 20), s * 0.04));
    painter.setBrush(QColor(250, 200, 80));
    painter.drawPath(folder);
    // The lighter front panel covers the folder from 0.44 down and leaves the tab and a strip of
    // the back visible. It keeps the outline pen set above.
    painter.setBrush(QColor(255, 220, 120));
    painter.drawRect(QRectF(s * 0.08, s * 0.44, s * 0.84, s * 0.4));
}

void draw_disk(QPainter& painter, double s) {
    painter.setPen(QPen(QColor(70, 70, 80), s * 0.04));
    painter.setBrush(QColor(200, 204, 212));
    painter.drawRoundedRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.44), s * 0.08, s * 0.08);
    painter.setBrush(QColor(60, 200, 90));
    painter.drawEllipse(QPointF(s * 0.78, s * 0.6), s * 0.05, s * 0.05);
    painter.setPen(QPen(QColor(120, 120, 130), s * 0.03));
    painter.drawLine(QPointF(s * 0.16, s * 0.44), QPointF(s * 0.6, s * 0.44));
}

void draw_finished(QPainter& painter, double s) {
    painter.setPen(QPen(QColor(30, 110, 45), s * 0.04));
    painter.setBrush(QColor(46, 160, 67));
    painter.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
    QPainterPath tick;
    tick.moveTo(s * 0.28, s * 0.52);
    tick.lineTo(s * 0.44, s * 0.68);
    tick.lineTo(s * 0.74, s * 0.34);
    painter.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath also fills an open path as if it were closed, so the brush is switched off to leave
    // just the stroke.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(tick);
}

} // namespace

QPixmap button_label_picture(const QString& label, QSize size) {
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(picture_font(size.height() * 0.62, false));
    painter.setPen(QColor(20, 30, 60));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, label);
    return pixmap;
}

QPixmap welcome_picture(QSize size) {
    // Needs no transparent fill, as the gradient below covers the whole pixmap.
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(24, 72, 150));
    sky.setColorAt(1, QColor(60, 150, 200));
    painter.fillRect(pixmap.rect(), sky);

    // soft waves across the lower half
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // The waves start at 0.62, 0.72 and 0.82 of the height with alpha 40, 60 and 80. Each is
        // closed through the bottom corners, so they overlap and the picture gets paler towards
        // the bottom.
        const double base = h * (0.62 + 0.1 * i);
        wave.moveTo(0, base);
        wave.cubicTo(w * 0.35, base - h * 0.08, w * 0.65, base + h * 0.08, w, base - h * 0.02);
        wave.lineTo(w, h);
        wave.lineTo(0, h);
        wave.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, 40 + 20 * i));
        painter.drawPath(wave);
    }

    // Icon and text sizes follow the width, and each text box starts where the item above it ends.
    // At 160 by 320 the icon is 96 wide with its top at 51.2, the name starts at 156.8 and the
    // line below it at 196.8.
    const int icon_size = int(w * 0.6);
    painter.drawImage(QPointF((w - icon_size) / 2, h * 0.16), program_icon_image(icon_size));
    painter.setFont(picture_font(w * 0.17, true));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, h * 0.16 + icon_size + h * 0.03, w, w * 0.25), Qt::AlignCenter,
                     QStringLiteral("Quorvel"));
    painter.setFont(picture_font(w * 0.085, false));
    painter.drawText(QRectF(0, h * 0.16 + icon_size + h * 0.03 + w * 0.25, w, w * 0.16),
                     Qt::AlignCenter, QStringLiteral("试卷分析"));
    return pixmap;
}

QPixmap banner_picture(QSize size) {
    QPixmap pixmap = blank(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient ink(0, 0, size.width(), 0);
    ink.setColorAt(0, QColor(24, 72, 150));
    ink.setColorAt(1, QColor(60, 150, 200));
    painter.setFont(picture_font(size.height() * 0.62, true));
    // Text is painted with the pen, so the gradient has to go in as the pen's brush. It spans the
    // full width, and the right-aligned name shows the part of it that lies beneath the letters.
    painter.setPen(QPen(QBrush(ink), 1));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Quorvel"));
    return pixmap;
}

QPixmap setup_icon(SetupIcon icon, int size) {
    QPixmap pixmap = blank(QSize(size, size));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // A value outside the four cases would leave the pixmap transparent.
    switch (icon) {
    case SetupIcon::licence:
        draw_licence(painter, size);
        break;
    case SetupIcon::folder:
        draw_folder(painter, size);
        break;
    case SetupIcon::disk:
        draw_disk(painter, size);
        break;
    case SetupIcon::finished:
        draw_finished(painter, size);
        break;
    }
    return pixmap;
}

} // namespace quorvel_setup
