/*
 * Loads the main part of a Word package into a DOM and numbers its paragraphs and the cells of its
 * first table, so that both can be asked for by number. open() ends with reindex(), which walks
 * the body; index_block_content() and index_table() call each other to follow tables nested in
 * cells. Numbers start at 1 and run in document order, and each table row adds one entry of its
 * own after its cells. The lists hold node handles, so they describe the DOM as it was at the last
 * reindex().
 */
#include "platform/word/word_document.h"

#include <QStringList>

#include <cstring>

namespace {

const QString default_main_part = QStringLiteral("word/document.xml");

bool is(pugi::xml_node node, const char* name) {
    return std::strcmp(node.name(), name) == 0;
}

// A cell that continues a vertical merge from the row above.
bool continues_vertical_merge(pugi::xml_node cell) {
    const pugi::xml_node merge = cell.child("w:tcPr").child("w:vMerge");
    if (!merge)
        return false;
    // A w:vMerge without a value means "continue"; a "restart" cell opens a new merge and is not a
    // continuation.
    const pugi::xml_attribute value = merge.attribute("w:val");
    return !value || std::strcmp(value.value(), "continue") == 0;
}

// The main document part named by the package relationships, else the usual name.
QString find_main_part(const ZipPackage& package) {
    pugi::xml_document relationships;
    const QByteArray data = package.part(QStringLiteral("_rels/.rels"));
    if (data.isEmpty() || !relationships.load_buffer(data.constData(), size_t(data.size())))
        return default_main_part;
    for (pugi::xml_node relationship :
         relationships.child("Relationships").children("Relationship")) {
        const QString type = QString::fromUtf8(relationship.attribute("Type").value());
        // Only the ending is compared, because the transitional and strict forms of the format use
        // different URIs before it.
        if (!type.endsWith(QStringLiteral("/officeDocument")))
            continue;
        QString target = QString::fromUtf8(relationship.attribute("Target").value());
        // A target of "/word/document.xml" becomes "word/document.xml", the form in which parts
        // are looked up in the package.
        while (target.startsWith(u'/'))
            target.remove(0, 1);
        if (!target.isEmpty() && package.contains(target))
            return target;
    }
    return default_main_part;
}

// Walks the tree depth first and appends to text, turning special elements into single control
// characters. Callers supply the string, so recursion builds one result in order.
void append_text(pugi::xml_node node, QString& text) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        if (is(child, "w:t") || is(child, "m:t")) {
            text += QString::fromUtf8(child.child_value());
        } else if (is(child, "w:tab") || is(child, "w:ptab")) {
            text += u'\t';
        } else if (is(child, "w:br") || is(child, "w:cr")) {
            // A missing type reads as an empty string, so a plain w:br, like w:cr, ends up as the
            // line break 0x0B.
            const char* type = child.attribute("w:type").value();
            if (std::strcmp(type, "page") == 0)
                text += QChar(0x0C);
            else if (std::strcmp(type, "column") == 0)
                text += QChar(0x0E);
            else
                text += QChar(0x0B);
        } else if (is(child, "w:noBreakHyphen")) {
            text += QChar(0x1E);
        } else if (is(child, "w:softHyphen")) {
            text += QChar(0x1F);
        } else if (is(child, "w:sym")) {
            bool ok = false;
            // The code is hexadecimal: "2022" gives U+2022. Malformed, zero or larger than 16-bit
            // codes add no character, and the symbol's font is not recorded.
            const uint code = QString::fromUtf8(child.attribute("w:char").value()).toUInt(&ok, 16);
            if (ok && code > 0 && code <= 0xFFFF)
                text += QChar(char16_t(code));
        } else if (is(child, "mc:AlternateContent")) {
            // Readers take one branch; the first choice stands for all of them.
            append_text(child.child("mc:Choice"), text);
        } else if (is(child, "w:pPr") || is(child, "w:rPr") || is(child, "m:rPr") ||
                   is(child, "w:drawing") || is(child, "w:pict") || is(child, "w:object") ||
                   is(child, "w:del") || is(child, "w:moveFrom") || is(child, "w:delText") ||
                   is(child, "w:instrText")) {
            // Properties, shapes (their text boxes are other stories) and deleted text.
        } else {
            // Other elements are looked through, so text in runs, hyperlinks and tracked
            // insertions is found at whatever depth it sits.
            append_text(child, text);
        }
    }
}

} // namespace

bool WordDocument::open(const QString& path) {
    // Everything from an earlier document is dropped first, so a failed open leaves no paragraphs
    // or cells of it behind.
    m_xml.reset();
    m_body = pugi::xml_node();
    m_paragraphs.clear();
    m_cells.clear();
    m_main_part.clear();
    m_error.clear();

    if (!m_package.read_file(path)) {
        m_error = m_package.error_string();
        return false;
    }
    const QString main_part = find_main_part(m_package);
    if (!m_package.contains(main_part)) {
        m_error = QStringLiteral("%1 不是 Word 文档：缺少 %2").arg(path, main_part);
        m_package.clear();
        return false;
    }
    const QByteArray data = m_package.part(main_part);
    // Whitespace-only text is kept where it is an element's only content, so a
    // run of blanks survives; indentation between elements is dropped.
    const pugi::xml_parse_result parsed =
        m_xml.load_buffer(data.constData(), size_t(data.size()),
                          pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_utf8);
    if (!parsed) {
        m_error = QStringLiteral("%1 的 %2 无法解析（位置 %3）：%4")
                      .arg(path, main_part)
                      .arg(qlonglong(parsed.offset))
                      .arg(QString::fromUtf8(parsed.description()));
        // A failed parse can leave a partial tree, so the DOM is cleared together with the
        // package.
        m_xml.reset();
        m_package.clear();
        return false;
    }
    const pugi::xml_node body = m_xml.child("w:document").child("w:body");
    if (!body) {
        m_error = QStringLiteral("%1 的 %2 没有正文（w:body）").arg(path, main_part);
        m_xml.reset();
        m_package.clear();
        return false;
    }
    // Set only once all checks have passed.
    m_body = body;
    m_main_part = main_part;
    reindex();
    return true;
}

void WordDocument::reindex() {
    // The old entries may point at nodes that no longer exist, so both lists are rebuilt from
    // nothing. Numbers obtained earlier may mean other paragraphs afterwards.
    m_paragraphs.clear();
    m_cells.clear();
    m_first_table_seen = false;
    // Undo may have put back a copy of any part of the DOM, so the body is looked up again.
    m_body = m_xml.child("w:document").child("w:body");
    if (m_body)
        index_block_content(m_body, pugi::xml_node());
}

// The row is the innermost one around the content, null outside tables. Content controls and
// custom XML pass it on unchanged, so a body table wrapped in one can still be the first table.
void WordDocument::index_block_content(pugi::xml_node parent, pugi::xml_node row) {
    for (pugi::xml_node child : parent.children()) {
        if (is(child, "w:p")) {
            m_paragraphs.push_back({child, row});
        } else if (is(child, "w:tbl")) {
            // Only a table directly in the body can be the first table; tables
            // nested in its cells are numbered as paragraphs but not as cells.
            const bool first = !row && !m_first_table_seen;
            if (!row)
                m_first_table_seen = true;
            index_table(child, first);
        } else if (is(child, "w:sdt")) {
            index_block_content(child.child("w:sdtContent"), row);
        } else if (is(child, "w:customXml")) {
            index_block_content(child, row);
        }
    }
}

void WordDocument::index_table(pugi::xml_node table, bool first_table) {
    // Rows and cells may sit inside content controls; flatten them first.
    std::vector<pugi::xml_node> rows;
    // The lambda receives itself as an argument because it cannot name itself. It does not descend
    // into a match or into other elements, so rows of a nested table are not mixed with those of
    // the outer one.
    auto collect = [](pugi::xml_node parent, const char* name, std::vector<pugi::xml_node>& out,
                      auto& self) -> void {
        for (pugi::xml_node child : parent.children()) {
            if (is(child, name))
                out.push_back(child);
            else if (is(child, "w:sdt"))
                self(child.child("w:sdtContent"), name, out, self);
            else if (is(child, "w:customXml"))
                self(child, name, out, self);
        }
    };
    collect(table, "w:tr", rows, collect);
    for (pugi::xml_node row : rows) {
        std::vector<pugi::xml_node> cells;
        collect(row, "w:tc", cells, collect);
        for (pugi::xml_node cell : cells) {
            // With three paragraphs before the table and cells of one and two paragraphs, the
            // cells cover 4 to 4 and 5 to 6, and the row end becomes 7. A cell without paragraphs
            // gets a last number below its first.
            const int first_paragraph = paragraph_count() + 1;
            index_block_content(cell, row);
            if (first_table && !continues_vertical_merge(cell))
                m_cells.push_back({cell, first_paragraph, paragraph_count()});
        }
        // The null node marks the end of a row; is_row_end() relies on it. The entry takes a
        // number, so leaving it out would shift all later paragraphs.
        m_paragraphs.push_back({pugi::xml_node(), row});
    }
}

QString WordDocument::text_of_paragraph(pugi::xml_node paragraph) {
    QString text;
    append_text(paragraph, text);
    return text;
}

QString WordDocument::paragraph_text(int n) const {
    if (!valid_paragraph(n))
        return {};
    return text_of_paragraph(m_paragraphs[size_t(n - 1)].paragraph);
}

bool WordDocument::is_row_end(int n) const {
    return valid_paragraph(n) && !m_paragraphs[size_t(n - 1)].paragraph;
}

// Null for a row end as well as for an invalid number; is_row_end() tells the two apart.
pugi::xml_node WordDocument::paragraph_node(int n) const {
    return valid_paragraph(n) ? m_paragraphs[size_t(n - 1)].paragraph : pugi::xml_node();
}

// Row ends answer with their row too; a null result for a valid number means the paragraph is
// outside any table.
pugi::xml_node WordDocument::paragraph_row(int n) const {
    return valid_paragraph(n) ? m_paragraphs[size_t(n - 1)].row : pugi::xml_node();
}

// Paragraphs are joined by a carriage return with none at the end, so "a" and "b" give "a\rb".
// Paragraphs of nested tables are included.
QString WordDocument::table_cell_text(int n) const {
    if (!valid_cell(n))
        return {};
    const CellEntry& cell = m_cells[size_t(n - 1)];
    QStringList texts;
    for (int p = cell.first_paragraph; p <= cell.last_paragraph; ++p)
        if (!is_row_end(p)) // the row ends of a nested table are no text of this cell
            texts.append(paragraph_text(p));
    return texts.join(u'\r');
}

pugi::xml_node WordDocument::table_cell_node(int n) const {
    return valid_cell(n) ? m_cells[size_t(n - 1)].cell : pugi::xml_node();
}

// 0 stands for an invalid cell, which cannot be confused with a paragraph since numbering starts
// at 1.
int WordDocument::table_cell_first_paragraph(int n) const {
    return valid_cell(n) ? m_cells[size_t(n - 1)].first_paragraph : 0;
}

int WordDocument::table_cell_last_paragraph(int n) const {
    return valid_cell(n) ? m_cells[size_t(n - 1)].last_paragraph : 0;
}
