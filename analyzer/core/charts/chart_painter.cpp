/*
 * Paints a display list into a new image, item by item in list order, so later items cover earlier
 * ones. ChartMapping scales user coordinates to pixels separately in x and y, while text keeps its
 * point size whatever the scale.
 */
#include "analyzer/core/charts/chart_painter.h"

#include "platform/desktop/bgr_colour.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace {

// Resolution given to painted images; the parameter of the same name hides it inside
// chart_pixel_size.
constexpr double dots_per_inch = 96;

Qt::BrushStyle brush_style(int fill_style) {
    switch (fill_style) {
    case 0:
        return Qt::SolidPattern;
    case 2:
        return Qt::HorPattern;
    case 3:
        return Qt::VerPattern;
    case 4: // top left to bottom right: Qt's "forward" diagonal
        return Qt::FDiagPattern;
    case 5: // bottom left to top right
        return Qt::BDiagPattern;
    case 6:
        return Qt::CrossPattern;
    case 7:
        return Qt::DiagCrossPattern;
    // Style 1 and unknown numbers leave the box unfilled, with its outline only.
    default:
        return Qt::NoBrush;
    }
}

// Maps user coordinates onto pixels.
class ChartMapping {
  public:
    // Divides by the extents, so both must be above zero; paint_chart checks this first.
    ChartMapping(const ChartDisplayList& list, QSize size)
        : m_sx(size.width() / list.width_units), m_sy(size.height() / list.height_units) {}

    QPointF point(double x, double y) const { return {x * m_sx, y * m_sy}; }

  private:
    double m_sx;
    double m_sy;
};

} // namespace

// An inch has 1440 twips: 3000 twips at 96 dots per inch give 200 pixels.
QSize chart_pixel_size(int width_twips, int height_twips, double dots_per_inch) {
    return {int(std::lround(width_twips * dots_per_inch / 1440)),
            int(std::lround(height_twips * dots_per_inch / 1440))};
}

QImage paint_chart(const ChartDisplayList& list, QSize pixel_size, const QColor& background) {
    if (pixel_size.isEmpty())
        return {};
    QImage image(pixel_size, QImage::Format_RGB32);
    // Font sizes in points follow the image's resolution, so it is set before the painter opens:
    // 7.5pt comes to 10 pixels.
    const int dots_per_meter = int(std::lround(dots_per_inch / 0.0254));
    image.setDotsPerMeterX(dots_per_meter);
    image.setDotsPerMeterY(dots_per_meter);
    image.fill(QColor(background.rgb()));
    // Written as a negated comparison so that NaN extents also end here, with the plain
    // background.
    if (list.empty() || !(list.width_units > 0) || !(list.height_units > 0))
        return image;

    const ChartMapping map(list, image.size());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    QFont font(QString::fromLatin1(chart_font_family));

    for (const ChartItem& item : list.items) {
        if (const auto* line = std::get_if<ChartLine>(&item)) {
            painter.setPen(QPen(colour_from_bgr(line->colour), 0));
            painter.drawLine(map.point(line->x1, line->y1), map.point(line->x2, line->y2));
        } else if (const auto* box = std::get_if<ChartBox>(&item)) {
            painter.setPen(QPen(colour_from_bgr(box->outline), 0));
            painter.setBrush(QBrush(colour_from_bgr(box->fill), brush_style(box->fill_style)));
            // Corners may come in either order; normalized() makes width and height positive.
            painter.drawRect(
                QRectF(map.point(box->x1, box->y1), map.point(box->x2, box->y2)).normalized());
            painter.setBrush(Qt::NoBrush);
        } else if (const auto* text = std::get_if<ChartText>(&item)) {
            // Without a positive size, the text keeps the size of the text before it.
            if (text->point_size > 0)
                font.setPointSizeF(text->point_size);
            painter.setFont(font);
            painter.setPen(colour_from_bgr(text->colour));
            const QPointF top_left = map.point(text->x, text->y);
            // drawText expects the baseline, so the ascent is added to the top edge.
            painter.drawText(top_left + QPointF(0, QFontMetricsF(font, &image).ascent()),
                             text->text);
        }
    }
    return image;
}

} // namespace quorvel
