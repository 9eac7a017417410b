/*
 * Turns the second series of a column chart into a line by editing the chart's XML tree in place.
 * The series node is moved out of the bar chart into a new line chart, adapted to what a line
 * series may hold, and tied by ids to a new pair of axes, one hidden and one at the right. The
 * chart schema fixes the order of child elements, so the order of the append and insert calls is
 * part of the result.
 */
#include "platform/sheet/line_series_xml.h"

#include <pugixml.hpp>

#include <sstream>
#include <string>

namespace {

// Axis ids of the line's own category and value axes; libxlsxwriter numbers
// its axes from a large seed, so small ids never clash.
constexpr const char* line_category_axis = "1001";
constexpr const char* line_value_axis = "1002";

pugi::xml_node add_value(pugi::xml_node parent, const char* name, const char* value) {
    pugi::xml_node node = parent.append_child(name);
    node.append_attribute("val") = value;
    return node;
}

// A category axis that only carries the line's points: hidden.
void add_line_category_axis(pugi::xml_node axis) {
    // Each axis names itself in axId and its partner in crossAx; the ids here and in
    // add_line_value_axis() must mirror each other.
    add_value(axis, "c:axId", line_category_axis);
    add_value(axis.append_child("c:scaling"), "c:orientation", "minMax");
    add_value(axis, "c:delete", "1");
    add_value(axis, "c:axPos", "b");
    add_value(axis, "c:majorTickMark", "none");
    add_value(axis, "c:minorTickMark", "none");
    add_value(axis, "c:tickLblPos", "nextTo");
    add_value(axis, "c:crossAx", line_value_axis);
    add_value(axis, "c:crosses", "autoZero");
    add_value(axis, "c:auto", "1");
    add_value(axis, "c:lblAlgn", "ctr");
    add_value(axis, "c:lblOffset", "100");
    add_value(axis, "c:noMultiLvlLbl", "0");
}

void add_line_value_axis(pugi::xml_node axis, const std::string& number_format) {
    add_value(axis, "c:axId", line_value_axis);
    // Shares run from none to all.
    pugi::xml_node scaling = axis.append_child("c:scaling");
    add_value(scaling, "c:orientation", "minMax");
    add_value(scaling, "c:max", "1");
    add_value(scaling, "c:min", "0");
    add_value(axis, "c:delete", "0");
    add_value(axis, "c:axPos", "r");
    pugi::xml_node format = axis.append_child("c:numFmt");
    format.append_attribute("formatCode") = number_format.c_str();
    // Not linked to the source, so formatCode applies instead of the number format of the cells.
    format.append_attribute("sourceLinked") = "0";
    add_value(axis, "c:majorTickMark", "out");
    add_value(axis, "c:minorTickMark", "none");
    add_value(axis, "c:tickLblPos", "nextTo");
    add_value(axis, "c:crossAx", line_category_axis);
    // Crossing at the category axis's maximum puts this axis on the right, opposite the columns'
    // own.
    add_value(axis, "c:crosses", "max");
    add_value(axis, "c:crossBetween", "between");
}

// A column series becomes a line series: the elements a line series cannot
// hold go, and a marker shows each point.
void make_line_series(pugi::xml_node series) {
    series.remove_child("c:invertIfNegative");
    series.remove_child("c:shape");
    // The marker has to come straight after the shape properties. When those are absent, the
    // series name or else the order element is the last one before its place.
    pugi::xml_node after = series.child("c:spPr");
    if (!after)
        after = series.child("c:tx");
    if (!after)
        after = series.child("c:order");
    pugi::xml_node marker = series.insert_child_after("c:marker", after);
    add_value(marker, "c:symbol", "circle");
    add_value(marker, "c:size", "6");
    // Appended last, where the schema wants it; 0 keeps the segments straight.
    add_value(series, "c:smooth", "0");
}

} // namespace

QByteArray with_second_series_as_line(const QByteArray& chart_xml,
                                      const QString& axis_number_format) {
    pugi::xml_document doc;
    if (!doc.load_buffer(chart_xml.constData(), std::size_t(chart_xml.size())))
        return {};
    // pugixml returns null nodes for missing children and accepts calls on them, so the single
    // check below covers the whole path.
    pugi::xml_node plot = doc.child("c:chartSpace").child("c:chart").child("c:plotArea");
    pugi::xml_node bars = plot.child("c:barChart");
    pugi::xml_node first = bars.child("c:ser");
    pugi::xml_node second = first.next_sibling("c:ser");
    pugi::xml_node value_axis = plot.child("c:valAx");
    if (!second || !value_axis)
        return {};

    pugi::xml_node line = plot.insert_child_after("c:lineChart", bars);
    add_value(line, "c:grouping", "standard");
    add_value(line, "c:varyColors", "0");
    // Moving keeps the series' index, order and data references. It must happen before the
    // chart-level marker and axis ids are appended, as series precede those.
    pugi::xml_node moved = line.append_move(second);
    make_line_series(moved);
    add_value(line, "c:marker", "1");
    add_value(line, "c:axId", line_category_axis);
    add_value(line, "c:axId", line_value_axis);

    // The axes follow every chart of the plot area, before its own shape.
    pugi::xml_node category_axis = plot.insert_child_after("c:catAx", value_axis);
    add_line_category_axis(category_axis);
    add_line_value_axis(plot.insert_child_after("c:valAx", category_axis),
                        axis_number_format.toStdString());

    std::ostringstream out;
    // Raw output adds no indentation or line breaks to the part.
    doc.save(out, "", pugi::format_raw);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}
