#pragma once

#include "platform/sheet/cell_ref.h"

#include <QColor>
#include <QSize>
#include <QString>

#include <optional>

// A column chart of one series embedded in a worksheet, with the settings
// the workbook stores and the picture renderer draws.
struct ColumnChart {
    // The series: categories and values as ranges of the chart's own sheet.
    CellRange categories;
    CellRange values;
    // Top-left cell of the chart and its size in pixels (96 per inch).
    CellRef anchor;
    QSize size{480, 288};

    QString title; // empty: no title
    QColor fill{0x4f, 0x81, 0xbd};
    int gap_width = 150; // percent of a column's width
    bool value_labels = false;
    bool legend = true;
    bool category_tick_marks = true;
    double category_font_size = 10;             // points
    std::optional<int> category_label_rotation; // degrees, 0 horizontal; none: automatic
    double value_font_size = 10;                // value-axis labels, points
    bool dotted_grid_lines = false;             // round dots instead of solid major grid lines
    std::optional<QColor> plot_area_fill;
    std::optional<QColor> chart_area_border;

    QString series_name; // the legend's name of the columns; empty: none stored
    // A second series of shares (0 to 1) drawn as a line with markers over
    // the columns, on a value axis of its own at the right, labelled in
    // line_axis_number_format.
    std::optional<CellRange> line_values;
    QString line_series_name;
    QString line_axis_number_format = QStringLiteral("General");
};
