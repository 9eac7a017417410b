#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

// Reading the XML parts of a spreadsheet package. Element and attribute
// names are compared without their namespace prefix, since writers choose
// prefixes freely. pugixml expands no entity a document declares, so a part
// with a DOCTYPE cannot make itself larger than it is.
namespace ooxml {

const char* local_name(const char* name);
bool is(const pugi::xml_node& node, const char* name);
pugi::xml_node child(const pugi::xml_node& node, const char* name);
pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name);
QString text_of(const pugi::xml_node& node);
QString attr_text(const pugi::xml_node& node, const char* name);
// All text runs below a node, paragraphs joined by line breaks; phonetic
// hints are left out.
QString rich_text(const pugi::xml_node& node);
bool parse(pugi::xml_document& doc, const QByteArray& data);

// The relationships part of a part: "xl/_rels/workbook.xml.rels".
QString rels_name(const QString& part);
// A relationship's target as a part name, relative to the part it is from.
QString resolve(const QString& part, const QString& target);
// The part a relationship id names in a relationships document; empty when none.
QString target_of(const pugi::xml_document& rels, const QString& part, const QString& id);
// The first internal target whose type ends in type_suffix; empty when none.
QString first_target_of_type(const pugi::xml_document& rels, const QString& part,
                             const QString& type_suffix);

} // namespace ooxml
