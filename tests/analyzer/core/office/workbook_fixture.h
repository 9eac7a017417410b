#pragma once

#include "platform/sheet/workbook_reader.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace quorvel {

// Reading style details of a saved workbook that the reader leaves out.
namespace workbook_fixture {

// The cellXfs entry of a cell's style: "numFmtId" or the font's colour.
inline pugi::xml_node cell_style(WorkbookReader& reader, const QString& sheet,
                                 const QString& cell_name, pugi::xml_document& styles) {
    pugi::xml_document doc;
    const QByteArray xml = reader.part(reader.sheet_part_name(sheet));
    doc.load_buffer(xml.constData(), std::size_t(xml.size()));
    const QByteArray name = cell_name.toUtf8();
    const pugi::xml_node cell =
        doc.select_node(("//c[@r='" + name.toStdString() + "']").c_str()).node();
    const QByteArray style_xml = reader.part(QStringLiteral("xl/styles.xml"));
    styles.load_buffer(style_xml.constData(), std::size_t(style_xml.size()));
    const int index = cell.attribute("s").as_int(0);
    return styles.child("styleSheet")
        .child("cellXfs")
        .find_child([&, i = 0](pugi::xml_node) mutable { return i++ == index; });
}

inline int number_format_id(WorkbookReader& reader, const QString& sheet, const QString& cell) {
    pugi::xml_document styles;
    return cell_style(reader, sheet, cell, styles).attribute("numFmtId").as_int(0);
}

// The font colour of a cell as "FFRRGGBB", empty for the default font.
inline QString font_colour(WorkbookReader& reader, const QString& sheet, const QString& cell) {
    pugi::xml_document styles;
    const int font = cell_style(reader, sheet, cell, styles).attribute("fontId").as_int(0);
    pugi::xml_node node = styles.child("styleSheet").child("fonts").first_child();
    for (int i = 0; i < font && node; ++i)
        node = node.next_sibling();
    return QString::fromUtf8(node.child("color").attribute("rgb").value());
}

} // namespace workbook_fixture

} // namespace quorvel
