/*
 * Keeps the last image set and stretches it over the whole widget; without one it paints white and
 * asks for a drawing when shown.
 */
#include "analyzer/ui/results/chart_picture.h"

#include <QPainter>

namespace quorvel {

ChartPicture::ChartPicture(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent must cover the whole rectangle, as both
    // its branches do.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartPicture::set_image(const QImage& image) {
    m_image = image;
    update();
}

void ChartPicture::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    if (m_image.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawImage(rect(), m_image);
}

void ChartPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_image.isNull())
        emit needs_first_drawing();
}

} // namespace quorvel
