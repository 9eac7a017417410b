/*
 * Helpers for finding elements, attributes and text in package parts, and for following
 * relationships from one part to another. Lookups go through local_name(), so "x:row" and "row"
 * are the same element. A missing node, attribute or target comes back as a null handle or empty
 * string, which lets calls be chained without checks in between.
 */
#include "platform/sheet/ooxml_nodes.h"

#include <QDir>

#include <cstring>

namespace ooxml {

// The result points into name and lives only as long as it does.
const char* local_name(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

bool is(const pugi::xml_node& node, const char* name) {
    return std::strcmp(local_name(node.name()), name) == 0;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && is(c, name))
            return c;
    return {};
}

// The first match in document order wins, so "id" also finds "r:id".
pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (std::strcmp(local_name(a.name()), name) == 0)
            return a;
    return {};
}

QString text_of(const pugi::xml_node& node) {
    return QString::fromUtf8(node.text().get());
}

// A missing attribute and an empty one look the same here.
QString attr_text(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(attribute(node, name).value());
}

QString rich_text(const pugi::xml_node& node) {
    QString text;
    bool first_paragraph = true;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        if (is(c, "p")) {
            if (!first_paragraph)
                text += u'\n';
            first_paragraph = false;
            text += rich_text(c);
        } else if (is(c, "t")) {
            text += text_of(c);
        } else if (!is(c, "rPh")) {
            // Other elements, such as formatting runs, are descended into for their texts.
            text += rich_text(c);
        }
    }
    return text;
}

bool parse(pugi::xml_document& doc, const QByteArray& data) {
    return !data.isEmpty() && doc.load_buffer(data.constData(), std::size_t(data.size()));
}

QString rels_name(const QString& part) {
    // Without a slash the index is -1, so the folder is empty and the whole name is kept.
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

QString resolve(const QString& part, const QString& target) {
    // A leading slash counts from the package root, and part names are written without it.
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = part.lastIndexOf(u'/');
    // From "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" becomes
    // "xl/drawings/drawing1.xml".
    return QDir::cleanPath(part.left(slash + 1) + target);
}

QString target_of(const pugi::xml_document& rels, const QString& part, const QString& id) {
    // An empty id would otherwise match a relationship that has no Id.
    if (id.isEmpty())
        return {};
    for (pugi::xml_node r = child(rels, "Relationships").first_child(); r; r = r.next_sibling())
        if (attr_text(r, "Id") == id)
            return resolve(part, attr_text(r, "Target"));
    return {};
}

QString first_target_of_type(const pugi::xml_document& rels, const QString& part,
                             const QString& type_suffix) {
    for (pugi::xml_node r = child(rels, "Relationships").first_child(); r; r = r.next_sibling())
        if (attr_text(r, "Type").endsWith(type_suffix) && attr_text(r, "TargetMode") != u"External")
            return resolve(part, attr_text(r, "Target"));
    return {};
}

} // namespace ooxml
