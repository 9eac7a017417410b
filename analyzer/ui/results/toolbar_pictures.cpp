/*
 * Paints small pictures in code on a 13 × 13 grid, so the coordinates are whole pixels from 0 to
 * 12. toolbar_bitmap makes a grey image, opens a painter on it and hands that painter to the
 * helper its number selects. The helpers share nothing but the painter, and each sets the pen or
 * brush it relies on before using it.
 */
#include "analyzer/ui/results/toolbar_pictures.h"

#include <QPainter>

namespace quorvel {

namespace {

constexpr int bitmap_size = 13;

// Pixel art is drawn without antialiasing so every pixel is crisp when the
// toolbar shows the bitmap at one and a half times its size.
QImage blank_bitmap() {
    // A new QImage holds undefined pixels and RGB32 carries no transparency, so the fill has to
    // supply the whole background.
    QImage image(bitmap_size, bitmap_size, QImage::Format_RGB32);
    image.fill(QColor(235, 235, 237));
    return image;
}

void open_folder(QPainter& p) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(255, 214, 90));
    // With a one-pixel pen drawRect covers one pixel more than its width and height: this body
    // spans x 1 to 10 and y 3 to 10.
    p.drawRect(1, 3, 9, 7);
    p.drawRect(1, 2, 4, 1);
    p.setBrush(QColor(255, 236, 150));
    const QPoint flap[] = {{3, 6}, {12, 6}, {10, 11}, {1, 11}};
    p.drawPolygon(flap, 4);
}

void floppy_disk(QPainter& p) {
    p.setPen(QColor(20, 20, 80));
    p.setBrush(QColor(40, 60, 160));
    p.drawRect(1, 1, 10, 10);
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(3, 1, 6, 4); // shutter
    // fillRect covers exactly its size, here column 7 in rows 2 and 3; the body colour makes it
    // read as a slot in the shutter.
    p.fillRect(7, 2, 1, 2, QColor(40, 60, 160));
    p.setBrush(Qt::white);
    p.drawRect(3, 7, 6, 4); // label
}

void page_with_magnifier(QPainter& p) {
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(1, 0, 8, 11);
    p.setPen(QColor(160, 160, 160));
    for (int y = 2; y <= 8; y += 2)
        p.drawLine(3, y, 7, y);
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(QColor(170, 220, 255));
    // Drawn after the page and its text lines, so the lens covers what lies beneath it.
    p.drawEllipse(5, 5, 4, 4);
    p.setPen(QPen(QColor(120, 70, 20), 2));
    p.drawLine(10, 10, 12, 12);
}

void coloured_chart(QPainter& p) {
    p.setPen(Qt::black);
    p.drawLine(1, 0, 1, 12);
    p.drawLine(1, 12, 12, 12);
    // For each bar y plus height is 12, so it ends on row 11 and stands on the axis in row 12.
    p.fillRect(3, 7, 2, 5, QColor(220, 30, 30));
    p.fillRect(6, 3, 2, 9, QColor(30, 160, 50));
    p.fillRect(9, 5, 2, 7, QColor(30, 80, 220));
}

void fill_over_bars(QPainter& p) {
    // These bars run down to row 12. The tallest starts at row 6, which leaves row 5 empty below
    // the letters in rows 0 to 4.
    p.fillRect(1, 7, 3, 6, QColor(220, 30, 30));
    p.fillRect(5, 9, 3, 4, QColor(30, 160, 50));
    p.fillRect(9, 6, 3, 7, QColor(30, 80, 220));
    // "FILL" in 3 × 5 pixel letters
    p.setPen(Qt::black);
    const QPoint f[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 2}, {0, 3}, {0, 4}};
    const QPoint i[] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {4, 4}};
    const QPoint l1[] = {{6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {7, 4}};
    const QPoint l2[] = {{9, 0}, {9, 1}, {9, 2}, {9, 3}, {9, 4}, {10, 4}};
    // drawPoints gets a bare pointer, so each count must match the length of its array.
    p.drawPoints(f, 8);
    p.drawPoints(i, 5);
    p.drawPoints(l1, 6);
    p.drawPoints(l2, 6);
}

void axis_arrows(QPainter& p) {
    p.setPen(QColor(0, 0, 200));
    p.drawLine(2, 1, 2, 10);
    p.drawLine(2, 10, 11, 10);
    p.drawLine(2, 1, 0, 3);
    p.drawLine(2, 1, 4, 3);
    p.drawLine(11, 10, 9, 8);
    p.drawLine(11, 10, 9, 12);
}

void door_with_arrow(QPainter& p) {
    p.setPen(QColor(90, 50, 10));
    p.setBrush(QColor(190, 130, 60));
    p.drawRect(1, 1, 6, 11);
    p.fillRect(5, 6, 1, 1, Qt::black);
    p.setPen(QColor(0, 140, 0));
    p.drawLine(6, 6, 12, 6);
    p.drawLine(12, 6, 10, 4);
    p.drawLine(12, 6, 10, 8);
}

void red_cross(QPainter& p) {
    p.setPen(QPen(QColor(210, 20, 20), 2));
    p.drawLine(2, 2, 10, 10);
    p.drawLine(10, 2, 2, 10);
}

} // namespace

QImage toolbar_bitmap(int number) {
    QImage image = blank_bitmap();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    switch (number) {
    case 103:
        open_folder(painter);
        break;
    case 104:
        floppy_disk(painter);
        break;
    case 105:
        page_with_magnifier(painter);
        break;
    case 106:
        coloured_chart(painter);
        break;
    case 107:
        fill_over_bars(painter);
        break;
    case 108:
        axis_arrows(painter);
        break;
    case 109:
        door_with_arrow(painter);
        break;
    case 110:
        red_cross(painter);
        break;
    // An unknown number is not an error: the caller gets the plain grey square.
    default:
        break;
    }
    return image;
}

} // namespace quorvel
