/*
 * Draws a column chart into an image and can save the image as a bitmap. column_chart_layout()
 * picks the value axis from the data, reserves room for title and labels, and places one bar per
 * value. render_column_chart() takes those rectangles and the axis from it but works out the pixel
 * scale, the zero line and the category slots again, so the formulas in both must stay the same.
 * Painting goes from back to front: plot fill, grid, columns, value labels, category axis, border.
 */
#include "platform/sheet/chart_renderer.h"

#include "common/number_text.h"
#include "common/whole_file.h"

#include <QBuffer>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double margin = 10;
const QColor axis_colour(0x86, 0x86, 0x86);
const QColor text_colour(0x40, 0x40, 0x40);
constexpr double value_label_points = 10;
constexpr double title_points = 14;

QFont chart_font(double points, bool bold = false) {
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Points become pixels at 96 per inch, so 10 points give 13 pixels and 14 points give 19. The
    // lower bound keeps the size valid for tiny point sizes.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

// The axis range and step a spreadsheet picks: steps of 1, 2 or 5 times a
// power of ten, at most eight of them, with a little room above the top value.
void choose_scale(const std::vector<double>& values, double& low, double& high, double& unit) {
    // Both ends start at 0, so the axis includes zero even when all values lie on one side of it.
    double top = 0;
    double bottom = 0;
    for (double v : values) {
        if (!std::isfinite(v))
            continue;
        top = std::max(top, v);
        bottom = std::min(bottom, v);
    }
    // With no values, only zeros or nothing finite there is no span to take a logarithm of, so a
    // fixed axis from 0 to 1 is used.
    if (top == bottom) {
        low = 0;
        high = 1;
        unit = 0.2;
        return;
    }
    const double span = (top - bottom) * 1.05;
    // Starts at the largest power of ten not above an eighth of the span and tries ever coarser
    // steps. For a top value of 100 the span is 105 and the power 10: a unit of 10 needs 11 steps
    // up to 110, which is too many, while 20 needs 6 steps up to 120 and is taken.
    for (double power = std::pow(10.0, std::floor(std::log10(span / 8)));; power *= 10) {
        for (double step : {1.0, 2.0, 5.0}) {
            unit = step * power;
            low = bottom < 0 ? std::floor(bottom * 1.05 / unit) * unit : 0;
            high = top > 0 ? std::ceil(top * 1.05 / unit) * unit : 0;
            // The small tolerance keeps a rounding error in the division from rejecting exactly
            // eight steps.
            if ((high - low) / unit <= 8.0 + 1e-9)
                return;
        }
    }
}

} // namespace

ColumnChartLayout column_chart_layout(const ColumnChart& settings, const QStringList& categories,
                                      const std::vector<double>& values) {
    ColumnChartLayout layout;
    const QSizeF size = settings.size;
    choose_scale(values, layout.axis_min, layout.axis_max, layout.major_unit);

    double top = margin;
    if (!settings.title.isEmpty()) {
        const QFontMetricsF title_metrics(chart_font(title_points, true));
        // Each line break in the title adds one line of height.
        const double height = title_metrics.height() * (settings.title.count(u'\n') + 1);
        layout.title = QRectF(margin, margin, size.width() - 2 * margin, height);
        top += height + 4;
    }
    const QFontMetricsF value_metrics(chart_font(settings.value_font_size));
    double label_width = 0;
    // Measures every axis label to find the widest. The half unit added to the limit keeps the top
    // label in the loop when repeated addition drifts slightly above axis_max.
    for (double v = layout.axis_min; v <= layout.axis_max + layout.major_unit / 2;
         v += layout.major_unit)
        label_width =
            std::max(label_width,
                     value_metrics.horizontalAdvance(general_text(std::abs(v) < 1e-12 ? 0.0 : v)));
    const QFontMetricsF category_metrics(chart_font(settings.category_font_size));
    const double label_room =
        settings.value_labels ? QFontMetricsF(chart_font(value_label_points)).height() / 2 : 0;
    const double left = margin + label_width + 6;
    const double bottom = size.height() - margin - category_metrics.height() - 6;
    // A plot of at least one pixel each way keeps the scale above zero when labels and margins use
    // up a small picture.
    layout.plot = QRectF(left, top + label_room, std::max(1.0, size.width() - margin - left),
                         std::max(1.0, bottom - top - label_room));

    // Slots cover the longer of the two lists, so values without a category, or categories without
    // a value, still get their place.
    const std::size_t count = std::max<std::size_t>(values.size(), std::size_t(categories.size()));
    if (count == 0)
        return layout;
    const double slot = layout.plot.width() / double(count);
    // The gap is a percentage of the bar's width: at 150 a bar takes 1 / 2.5, or 40 percent, of
    // its slot.
    const double bar_width = slot / (1.0 + std::clamp(settings.gap_width, 0, 500) / 100.0);
    const double scale = layout.plot.height() / (layout.axis_max - layout.axis_min);
    // axis_min is zero or negative, so this lifts the zero line off the bottom: with an axis from
    // -20 to 80 on a plot 200 pixels high the scale is 2 and zero lies 40 pixels up.
    const double zero_y = layout.plot.bottom() + layout.axis_min * scale;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A value that is not finite still gets a bar, of no height, so that bars and values keep
        // the same indexes.
        const double v = std::isfinite(values[i]) ? values[i] : 0;
        const double x = layout.plot.left() + slot * double(i) + (slot - bar_width) / 2;
        const double y = zero_y - v * scale;
        layout.bars.push_back(
            QRectF(QPointF(x, std::min(y, zero_y)), QPointF(x + bar_width, std::max(y, zero_y))));
    }
    return layout;
}

QImage render_column_chart(const ColumnChart& settings, const QStringList& categories,
                           const std::vector<double>& values) {
    const ColumnChartLayout layout = column_chart_layout(settings, categories, values);
    // The image is at least one pixel each way, even for an empty size.
    QImage image(settings.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);

    if (!settings.title.isEmpty()) {
        painter.setFont(chart_font(title_points, true));
        painter.setPen(text_colour);
        painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop, settings.title);
    }
    if (settings.plot_area_fill)
        painter.fillRect(layout.plot, *settings.plot_area_fill);

    // Value axis: grid lines and labels at every major step.
    const QRectF plot = layout.plot;
    const double scale = plot.height() / (layout.axis_max - layout.axis_min);
    QPen grid(axis_colour, 1, settings.dotted_grid_lines ? Qt::DotLine : Qt::SolidLine);
    painter.setFont(chart_font(settings.value_font_size));
    const int steps = int(std::lround((layout.axis_max - layout.axis_min) / layout.major_unit));
    for (int k = 0; k <= steps; ++k) {
        // Computed from k instead of by repeated addition, so errors do not build up along the
        // axis.
        const double v = layout.axis_min + k * layout.major_unit;
        const double y = plot.bottom() - (v - layout.axis_min) * scale;
        painter.setPen(grid);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(text_colour);
        // The box ends 6 pixels left of the plot, the same gap the layout added to the widest
        // label.
        painter.drawText(QRectF(0, y - 10, plot.left() - 6, 20), Qt::AlignRight | Qt::AlignVCenter,
                         general_text(std::abs(v) < 1e-12 ? 0.0 : v));
    }
    painter.setPen(QPen(axis_colour, 1));
    painter.drawLine(plot.topLeft(), plot.bottomLeft());

    // Columns and their value labels.
    for (std::size_t i = 0; i < layout.bars.size(); ++i)
        painter.fillRect(layout.bars[i], settings.fill);
    if (settings.value_labels) {
        painter.setFont(chart_font(value_label_points));
        painter.setPen(text_colour);
        const double height = QFontMetricsF(painter.font()).height();
        for (std::size_t i = 0; i < layout.bars.size(); ++i) {
            const QRectF bar = layout.bars[i];
            // Labels go outside the bar's free end: below a negative bar, above any other.
            const double y = values[i] < 0 ? bar.bottom() : bar.top() - height;
            painter.drawText(QRectF(bar.center().x() - 40, y, 80, height), Qt::AlignCenter,
                             general_text(values[i]));
        }
    }

    // Category axis at zero, with its labels below the plot.
    const double zero_y = plot.bottom() + layout.axis_min * scale;
    painter.setPen(QPen(axis_colour, 1));
    // Drawn after the columns so that the axis line stays visible over their ends.
    painter.drawLine(QPointF(plot.left(), zero_y), QPointF(plot.right(), zero_y));
    const std::size_t count = std::max<std::size_t>(values.size(), std::size_t(categories.size()));
    const double slot = count ? plot.width() / double(count) : 0;
    if (settings.category_tick_marks)
        for (std::size_t i = 0; i <= count; ++i) {
            // Ticks mark the slot borders, hence one more tick than there are slots.
            const double x = plot.left() + slot * double(i);
            painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        }
    painter.setFont(chart_font(settings.category_font_size));
    painter.setPen(text_colour);
    for (qsizetype i = 0; i < categories.size(); ++i)
        painter.drawText(QRectF(plot.left() + slot * double(i) - 4, plot.bottom() + 4, slot + 8,
                                settings.size.height() - plot.bottom() - 4),
                         Qt::AlignHCenter | Qt::AlignTop, categories[i]);

    if (settings.chart_area_border) {
        painter.setPen(QPen(*settings.chart_area_border, 1));
        // The half-pixel offset centres the one-pixel pen on the outermost pixels, so the border
        // is not cut off at the edge.
        painter.drawRect(QRectF(0.5, 0.5, image.width() - 1, image.height() - 1));
    }
    painter.end();
    return image;
}

QString save_bitmap(const QImage& image, const QString& path) {
    // Encoded in memory first: a failed write is then a disk's failure with
    // its own reason, never mistaken for a picture that cannot be encoded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return QStringLiteral("无法写入图片 %1（图片无法编码）")
            .arg(QDir::toNativeSeparators(path));
    const Status written = write_whole_file(path, bytes);
    if (!written.ok())
        return QStringLiteral("无法写入图片 %1（%2）")
            .arg(QDir::toNativeSeparators(path), written.error());
    return {};
}
