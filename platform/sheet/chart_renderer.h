#pragma once

#include "platform/sheet/column_chart.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

// Where the parts of a column chart picture go, in pixels of the picture.
struct ColumnChartLayout {
    QRectF title;
    QRectF plot;
    double axis_min = 0;
    double axis_max = 1;
    double major_unit = 0.2;
    std::vector<QRectF> bars; // one per value, in category order
};

// Lays out the chart at settings.size for the series (categories, values).
ColumnChartLayout column_chart_layout(const ColumnChart& settings, const QStringList& categories,
                                      const std::vector<double>& values);

// The picture of the chart as a spreadsheet application shows its chart
// area: white background, optional title, value axis with its grid lines,
// one column per value in the series colour, optional value labels and the
// category labels below.
QImage render_column_chart(const ColumnChart& settings, const QStringList& categories,
                           const std::vector<double>& values);

// Writes the picture as a bitmap file completely or not at all, replacing a
// file of that name. Empty when written, else the reason.
QString save_bitmap(const QImage& image, const QString& path);
