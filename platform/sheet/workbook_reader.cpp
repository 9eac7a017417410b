/*
 * Reads a saved workbook out of its zip package into plain values. open() must come first: it
 * loads the package, lists the sheets with their parts and fills the shared strings that cells()
 * later indexes. The other calls parse the XML part they need afresh each time, so nothing but the
 * package, the sheet list and the strings is kept. Parts are found by following relationships,
 * from workbook to sheet, to drawing, to chart. cells() and chart() leave their reason in m_error
 * when they return nullopt.
 */
#include "platform/sheet/workbook_reader.h"

#include "platform/sheet/ooxml_nodes.h"

#include <QDir>

#include <pugixml.hpp>

namespace {

using ooxml::attr_text;
using ooxml::attribute;
using ooxml::child;
using ooxml::is;
using ooxml::parse;
using ooxml::rels_name;
using ooxml::rich_text;
using ooxml::text_of;

// An OOXML truth value: "1"/"true", and true when the attribute is left out.
bool flag(const pugi::xml_node& node) {
    const pugi::xml_attribute val = attribute(node, "val");
    if (!val)
        return true;
    const QString v = QString::fromUtf8(val.value());
    return v == u"1" || v == u"true";
}

// Takes exactly six hex digits, so an attribute that is missing or holds another form gives no
// colour. "4472C4" becomes red 0x44, green 0x72, blue 0xC4, fully opaque.
std::optional<QColor> colour_of(const QString& hex) {
    if (hex.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint rgb = hex.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgb(QRgb(rgb));
}

} // namespace

// Everything kept from an earlier workbook is dropped first, so one reader can open several files
// in turn.
bool WorkbookReader::open(const QString& path) {
    m_sheets.clear();
    m_shared_strings.clear();
    m_error.clear();
    if (!m_package.read_file(path)) {
        m_error = QStringLiteral("无法读取工作簿：%1").arg(m_package.error_string());
        return false;
    }
    const QString workbook_part = QStringLiteral("xl/workbook.xml");
    pugi::xml_document doc;
    if (!parse(doc, m_package.part(workbook_part))) {
        m_error =
            QStringLiteral("文件 %1 不是有效的 Excel 工作簿").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const pugi::xml_node sheets = child(child(doc, "workbook"), "sheets");
    // Sheets keep the order of the workbook part. A sheet whose relationship leads nowhere is
    // still listed, with an empty part name, and cells() then reports it as unreadable.
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling())
        if (is(s, "sheet"))
            m_sheets.emplace_back(attr_text(s, "name"),
                                  target_of(workbook_part, attr_text(s, "id")));
    if (!load_shared_strings()) {
        m_error = QStringLiteral("工作簿的共享字符串已损坏");
        return false;
    }
    return true;
}

// Parses every .xml and .rels part merely to see whether it can be read; other parts, such as
// pictures, are passed over.
QString WorkbookReader::unreadable_part() const {
    for (const QString& name : m_package.part_names()) {
        if (!name.endsWith(QStringLiteral(".xml")) && !name.endsWith(QStringLiteral(".rels")))
            continue;
        pugi::xml_document doc;
        if (!parse(doc, m_package.part(name)))
            return name;
    }
    return {};
}

// Relationship ids are local to one part, so the id is looked up in the relationships file that
// belongs to `part`.
QString WorkbookReader::target_of(const QString& part, const QString& relationship_id) const {
    pugi::xml_document doc;
    if (relationship_id.isEmpty() || !parse(doc, m_package.part(rels_name(part))))
        return {};
    return ooxml::target_of(doc, part, relationship_id);
}

QString WorkbookReader::first_target_of_type(const QString& part,
                                             const QString& type_suffix) const {
    pugi::xml_document doc;
    if (!parse(doc, m_package.part(rels_name(part))))
        return {};
    return ooxml::first_target_of_type(doc, part, type_suffix);
}

bool WorkbookReader::load_shared_strings() {
    QString part =
        first_target_of_type(QStringLiteral("xl/workbook.xml"), QStringLiteral("/sharedStrings"));
    if (part.isEmpty() || !m_package.contains(part))
        return true; // a workbook without texts has none
    pugi::xml_document doc;
    if (!parse(doc, m_package.part(part)))
        return false;
    // Cells refer to these texts by position, so an entry without text must be stored as well;
    // skipping one would shift all later indexes.
    for (pugi::xml_node si = child(doc, "sst").first_child(); si; si = si.next_sibling())
        if (is(si, "si"))
            m_shared_strings.push_back(rich_text(si));
    return true;
}

QStringList WorkbookReader::sheet_names() const {
    QStringList names;
    for (const auto& [name, part] : m_sheets)
        names << name;
    return names;
}

// The name must match exactly, case included. An empty result means either an unknown sheet or one
// whose part was not found.
QString WorkbookReader::sheet_part_name(const QString& sheet) const {
    for (const auto& [name, part] : m_sheets)
        if (name == sheet)
            return part;
    return {};
}

std::optional<std::map<CellRef, SavedCell>> WorkbookReader::cells(const QString& sheet) {
    const QString part = sheet_part_name(sheet);
    pugi::xml_document doc;
    if (part.isEmpty() || !parse(doc, m_package.part(part))) {
        m_error = QStringLiteral("工作簿中没有可读的工作表“%1”").arg(sheet);
        return std::nullopt;
    }
    std::map<CellRef, SavedCell> cells;
    int row = -1;
    const pugi::xml_node data = child(child(doc, "worksheet"), "sheetData");
    for (pugi::xml_node r = data.first_child(); r; r = r.next_sibling()) {
        if (!is(r, "row"))
            continue;
        // Row and cell positions may be left out; they then follow the previous one.
        const int stated_row = attribute(r, "r").as_int(0);
        // Stated rows count from 1, ours from 0: r="5" gives 4, and a following row without a
        // number gives 5.
        row = stated_row > 0 ? stated_row - 1 : row + 1;
        int column = -1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (!is(c, "c"))
                continue;
            CellRef ref{row, column + 1};
            // A stated position wins over the counted one. After a cell at C3 (column 2), a cell
            // without a position lands in column 3.
            if (const std::optional<CellRef> stated = parse_a1(attr_text(c, "r")))
                ref = *stated;
            column = ref.column;
            // Skipped only after `column` has moved on, so that later cells without a position
            // still count from here.
            if (!on_sheet(ref))
                continue;
            SavedCell cell;
            cell.formula = text_of(child(c, "f"));
            const QString type = attr_text(c, "t");
            const QString v = text_of(child(c, "v"));
            // The value is an index into the shared strings, counted from 0. An index that is no
            // number or out of range leaves the value empty but does not fail the sheet.
            if (type == u"s") {
                bool ok = false;
                const qsizetype index = v.toLongLong(&ok);
                if (ok && index >= 0 && index < qsizetype(m_shared_strings.size()))
                    cell.value = SheetValue::of(m_shared_strings[std::size_t(index)]);
            } else if (type == u"str" || type == u"d") {
                // "str" is the text result of a formula; "d" is a date written out as text, and it
                // stays text here.
                cell.value = SheetValue::of(v);
            } else if (type == u"inlineStr") {
                cell.value = SheetValue::of(rich_text(child(c, "is")));
            } else if (type == u"b") {
                cell.value = SheetValue::of_bool(v == u"1" || v == u"true");
            } else if (type == u"e") {
                cell.value = SheetValue::error(v);
            } else if (!v.isEmpty()) {
                // Without one of the types above the value is a number. One that does not parse
                // leaves the cell empty, as does a cell with no value at all.
                bool ok = false;
                const double number = v.toDouble(&ok);
                if (ok)
                    cell.value = SheetValue::of(number);
            }
            // Cells with an empty value are stored too, so being in the map does not mean having a
            // value. If a position occurs twice, the later cell wins.
            cells[ref] = cell;
        }
    }
    return cells;
}

// The file counts columns from 1 and stores ranges: column 2 is looked for as 3, which an entry
// with min 1 and max 3 covers. An entry without a width is passed over. Unlike cells(), this
// leaves m_error alone.
std::optional<double> WorkbookReader::column_width(const QString& sheet, int column) {
    pugi::xml_document doc;
    if (!parse(doc, m_package.part(sheet_part_name(sheet))))
        return std::nullopt;
    const pugi::xml_node cols = child(child(doc, "worksheet"), "cols");
    for (pugi::xml_node c = cols.first_child(); c; c = c.next_sibling())
        if (is(c, "col") && attribute(c, "min").as_int() <= column + 1 &&
            column + 1 <= attribute(c, "max").as_int() && attribute(c, "width"))
            return attribute(c, "width").as_double();
    return std::nullopt;
}

std::optional<SavedChart> WorkbookReader::chart(const QString& sheet) {
    const QString sheet_part = sheet_part_name(sheet);
    // A sheet does not name its chart directly: its relationships lead to a drawing, and the
    // drawing's lead to the chart. The first of each is taken.
    const QString drawing = first_target_of_type(sheet_part, QStringLiteral("/drawing"));
    const QString chart_part =
        drawing.isEmpty() ? QString() : first_target_of_type(drawing, QStringLiteral("/chart"));
    pugi::xml_document doc;
    if (chart_part.isEmpty() || !parse(doc, m_package.part(chart_part))) {
        m_error = QStringLiteral("工作表“%1”中没有图表").arg(sheet);
        return std::nullopt;
    }
    const pugi::xml_node chart = child(child(doc, "chartSpace"), "chart");
    const pugi::xml_node plot = child(chart, "plotArea");
    // Only the bar group is read, so a chart that also draws a line is still described by its
    // bars.
    pugi::xml_node bars = child(plot, "barChart");
    if (!bars)
        bars = child(plot, "bar3DChart");
    if (!bars) {
        m_error = QStringLiteral("工作表“%1”中没有柱形图").arg(sheet);
        return std::nullopt;
    }
    SavedChart result;
    result.part_name = chart_part;

    // A title is either typed text or a reference to a cell, for which the text cached in the
    // chart is used. With neither, the title stays empty.
    const pugi::xml_node tx = child(child(chart, "title"), "tx");
    if (const pugi::xml_node rich = child(tx, "rich"))
        result.title = rich_text(rich);
    else if (const pugi::xml_node ref = child(tx, "strRef"))
        result.title = text_of(child(child(child(ref, "strCache"), "pt"), "v"));

    if (const pugi::xml_node gap = child(bars, "gapWidth"))
        result.gap_width = attribute(gap, "val").as_int(150);

    // The first series stands for the whole chart; fills of later ones are not looked at.
    const pugi::xml_node series = child(bars, "ser");
    const pugi::xml_node fill = child(child(series, "spPr"), "solidFill");
    if (const pugi::xml_node rgb = child(fill, "srgbClr")) {
        result.fill = colour_of(attr_text(rgb, "val"));
    } else if (const pugi::xml_node sys = child(fill, "sysClr")) {
        // A system colour is stored by name; lastClr holds the colour it last had, which needs no
        // knowledge of the system.
        result.fill = colour_of(attr_text(sys, "lastClr"));
    } else if (const pugi::xml_node scheme = child(fill, "schemeClr")) {
        // A theme colour: look it up in the workbook's theme.
        const QString theme =
            first_target_of_type(QStringLiteral("xl/workbook.xml"), QStringLiteral("/theme"));
        pugi::xml_document theme_doc;
        if (parse(theme_doc, m_package.part(theme))) {
            const pugi::xml_node colours =
                child(child(child(theme_doc, "theme"), "themeElements"), "clrScheme");
            // The scheme name, such as "accent1", is also the name of the element in the theme
            // that holds the colour. If there is no such element, the fill stays unset.
            const QByteArray name = attr_text(scheme, "val").toUtf8();
            const pugi::xml_node entry = child(colours, name.constData());
            if (const pugi::xml_node rgb = child(entry, "srgbClr"))
                result.fill = colour_of(attr_text(rgb, "val"));
            else if (const pugi::xml_node sys = child(entry, "sysClr"))
                result.fill = colour_of(attr_text(sys, "lastClr"));
        }
    }

    // Labels set on the series override those of the bar group, so the group is asked only when
    // the series has none.
    pugi::xml_node labels = child(series, "dLbls");
    if (!labels)
        labels = child(bars, "dLbls");
    if (labels) {
        const pugi::xml_node deleted = child(labels, "delete");
        const pugi::xml_node show = child(labels, "showVal");
        // A true "delete" beats showVal. A missing showVal element means no labels, though one
        // without a val attribute counts as true.
        result.value_labels = !(deleted && flag(deleted)) && show && flag(show);
    }
    return result;
}
