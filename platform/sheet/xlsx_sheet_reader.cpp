/*
 * Reads .xlsx workbooks, a zip of XML parts, streaming each sheet rather than loading it whole.
 * open() first fills what read() depends on: the sheets with their part names, the shared texts
 * and a date flag per cell style. read() gathers a sheet's part piece by piece in a buffer, cuts
 * off the rows that have arrived complete and hands them to a RowCollector, which parses them and
 * looks up texts and styles by index. Reading ends at the close of the data, at a caller's limit
 * (a success, noted in the grid) or at a fault (a failure).
 */
#include "platform/sheet/xlsx_sheet_reader.h"

#include "platform/sheet/ooxml_nodes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>

using ooxml::attr_text;
using ooxml::attribute;
using ooxml::child;
using ooxml::is;

namespace {

// The small parts (workbook, relationships, styles) and the shared texts.
constexpr qint64 small_part_limit = 16LL * 1024 * 1024;
constexpr qint64 shared_strings_limit = 256LL * 1024 * 1024;
// A row's XML that long without its end is no row of a grade sheet.
constexpr qsizetype row_xml_limit = 64LL * 1024 * 1024;

QString broken_workbook() {
    return QStringLiteral("不是有效的 Excel 工作簿。");
}

// Takes the read's result as it is, so a failed read keeps its own message and only unparsable XML
// becomes the general one. The pointer returned is the caller's doc, which has to outlive it.
Result<pugi::xml_document*> parse_into(pugi::xml_document& doc, const Result<QByteArray>& bytes) {
    if (!bytes.ok())
        return failure(bytes.error());
    if (!ooxml::parse(doc, bytes.value()))
        return failure(broken_workbook());
    return success(&doc);
}

// Built-in number formats that show dates or times: 14-22 and 45-47 in every
// language, 27-36 and 50-58 in the East Asian ones.
bool is_date_format_id(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A bracket of one repeated h, m or s, as in [h]:mm or [mm]:ss, is elapsed
// time; colours, conditions and locales ([Magenta], [<100], [$-804]) are not.
bool is_elapsed_time_bracket(QStringView content) {
    if (content.isEmpty())
        return false;
    const QChar unit = content.front().toLower();
    if (unit != u'h' && unit != u'm' && unit != u's')
        return false;
    return std::all_of(content.begin(), content.end(),
                       [unit](QChar c) { return c.toLower() == unit; });
}

// A custom format shows a date or time when it holds y, m, d, h or s outside
// quoted texts, escaped characters and brackets, or an elapsed-time bracket.
bool is_date_format_code(const QString& code) {
    // One pass that stops at the first proof of a date. "yyyy-mm" is true at its first letter;
    // 0"days" is false because the letters stand inside quotes.
    bool quoted = false;
    for (qsizetype k = 0; k < code.size(); ++k) {
        const QChar c = code[k];
        if (quoted) {
            quoted = c != u'"';
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', k + 1);
            if (end < 0)
                return false; // an unclosed bracket shows nothing after it
            if (is_elapsed_time_bracket(QStringView(code).sliced(k + 1, end - k - 1)))
                return true;
            // Jumps to the closing bracket so that its letters are not taken for date parts: the d
            // of [Red]0.00 does not count.
            k = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++k; // the next character is shown as it is, or is padding
        } else if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            return true;
        }
    }
    return false;
}

// "B12" → column 1, row 11; false for anything else.
bool parse_cell_name(const char* name, int& row, int& column) {
    int c = 0;
    const char* p = name;
    while (*p >= 'A' && *p <= 'Z') {
        // Letters are digits in base 26 running from A=1 to Z=26: "AA" gives 1, then 1*26+1 = 27,
        // which is column 26 counted from 0. Checking the limit at each letter also keeps a long
        // name from overflowing.
        c = c * 26 + (*p - 'A' + 1);
        if (c > sheet_max_columns)
            return false;
        ++p;
    }
    // At least one letter is needed, and the row may not begin with 0, so "12", "A" and "A0" are
    // refused.
    if (p == name || *p < '1' || *p > '9')
        return false;
    long r = 0;
    while (*p >= '0' && *p <= '9') {
        r = r * 10 + (*p - '0');
        if (r > sheet_max_rows)
            return false;
        ++p;
    }
    if (*p != '\0')
        return false;
    row = int(r - 1);
    column = c - 1;
    return true;
}

// The colon is left out so that callers can tell a namespace prefix from the local name. The cast
// is needed because isalnum is undefined for negative values; bytes from 0x80 up belong to UTF-8
// names.
bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Where the start or end tag of an element with that local name begins, at
// or after from; -1 when the bytes hold none.
qsizetype find_tag(const QByteArray& xml, qsizetype from, const QByteArray& local, bool closing) {
    for (qsizetype at = xml.indexOf('<', from); at >= 0; at = xml.indexOf('<', at + 1)) {
        qsizetype p = at + 1;
        if (closing) {
            if (p >= xml.size() || xml[p] != '/')
                continue;
            ++p;
        }
        qsizetype name_end = p;
        while (name_end < xml.size() && (name_char(xml[name_end]) || xml[name_end] == ':'))
            ++name_end;
        const QByteArray name = xml.mid(p, name_end - p);
        const qsizetype colon = name.lastIndexOf(':');
        // A name that runs up to the end of the bytes may be cut off, as "<sheetData" at the end
        // of a piece, so it counts only once a further byte shows where it ends.
        if (name.mid(colon + 1) == local && name_end < xml.size())
            return at;
    }
    return -1;
}

// Just past the last "</row>" (with any prefix); -1 when there is none.
qsizetype end_of_last_row(const QByteArray& xml) {
    // Searches backwards for "row>" and then checks what stands before it, stepping over a prefix:
    // "</x:row>" is accepted, while "</arrow>" is passed over. A self-closed row is no match and
    // waits in the buffer for a later end tag or the end of the data.
    for (qsizetype at = xml.lastIndexOf("row>"); at >= 0;
         at = at > 0 ? xml.lastIndexOf("row>", at - 1) : -1) {
        qsizetype p = at;
        if (p > 0 && xml[p - 1] == ':') {
            --p;
            while (p > 0 && name_char(xml[p - 1]))
                --p;
        }
        if (p >= 2 && xml[p - 1] == '/' && xml[p - 2] == '<')
            return at + 4;
    }
    return -1;
}

// Turns runs of row XML into the grid of one sheet. It keeps its place between calls, so the runs
// must come in document order. A false return has two meanings, told apart by error(): empty means
// a limit was reached and the grid is valid up to there, otherwise the sheet is damaged.
class RowCollector {
  public:
    RowCollector(const QString& sheet, const SheetReadLimits& limits,
                 const std::vector<QString>& shared_strings, const std::vector<bool>& date_style)
        : m_limits(limits), m_shared_strings(shared_strings), m_date_style(date_style) {
        m_grid.sheet_name = sheet;
    }

    // Reads the rows of a run of whole <row> elements; false once reading is
    // to stop (a limit reached, or m_error set).
    bool take_rows(const char* xml, qsizetype size) {
        pugi::xml_document doc;
        // parse_fragment is needed because a run has several sibling rows and no root element; it
        // also accepts an empty run, as when the data closes right after the last row already
        // taken.
        if (!doc.load_buffer(xml, std::size_t(size), pugi::parse_default | pugi::parse_fragment,
                             pugi::encoding_utf8)) {
            m_error = broken_sheet();
            return false;
        }
        for (pugi::xml_node r = doc.first_child(); r; r = r.next_sibling())
            if (r.type() == pugi::node_element && is(r, "row") && !take_row(r))
                return false;
        return true;
    }

    const QString& error() const { return m_error; }
    // Handed out by reference so that read() can move the finished grid out; the collector is not
    // used after that.
    SheetGrid& grid() { return m_grid; }

  private:
    QString broken_sheet() const {
        return QStringLiteral("工作表“%1”已损坏。").arg(m_grid.sheet_name);
    }

    bool take_row(const pugi::xml_node& r) {
        const int stated = attribute(r, "r").as_int(0);
        // The file counts rows from 1, the grid from 0. A row without a number follows the one
        // before it, and as m_last_row starts at -1, a first row without a number becomes row 0.
        const int row = stated > 0 ? stated - 1 : m_last_row + 1;
        // Row numbers must rise strictly, so a repeated or backward row is damage. This keeps the
        // grid's rows in order without sorting.
        if (row <= m_last_row || row >= sheet_max_rows) {
            m_error = broken_sheet();
            return false;
        }
        m_last_row = row;
        GridRow cells{row, {}};
        int column = -1;
        for (pugi::xml_node c = r.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || !is(c, "c"))
                continue;
            int cell_row = row;
            // A cell without a name takes the column after the previous cell: after "C5" an
            // unnamed cell is column 3. A name that states another row than the enclosing one is
            // damage.
            int cell_column = column + 1;
            if (const pugi::xml_attribute name = attribute(c, "r"))
                if (!parse_cell_name(name.value(), cell_row, cell_column) || cell_row != row) {
                    m_error = broken_sheet();
                    return false;
                }
            // parse_cell_name already bounds named cells; this catches an unnamed cell that
            // follows the last column.
            if (cell_column >= sheet_max_columns) {
                m_error = broken_sheet();
                return false;
            }
            column = cell_column;
            std::optional<GridCell> cell = value_of(c, CellRef{row, column});
            if (!cell)
                return false;
            // Passing the column limit is no error: m_error stays empty, and the row in hand is
            // dropped while the rows before it remain.
            if (!put_cell(cells, column, std::move(*cell), m_limits.max_columns)) {
                m_grid.beyond_columns = CellRef{row, column};
                return false;
            }
        }
        if (cells.cells.empty())
            return true;
        // Only rows that hold cells count. With max_rows 100, the 101st such row is not stored,
        // but its position goes into beyond_rows.
        if (int(m_grid.rows.size()) >= m_limits.max_rows) {
            m_grid.beyond_rows = CellRef{row, 0};
            return false;
        }
        m_grid.rows.push_back(std::move(cells));
        return true;
    }

    // Gives one cell's value by its t attribute, falling through to a number when no known type
    // matches. nullopt means damage with m_error already set; an empty cell is a GridCell instead.
    std::optional<GridCell> value_of(const pugi::xml_node& c, CellRef ref) {
        const char* type = attribute(c, "t").value();
        const pugi::xml_node v = child(c, "v");
        // pugixml gives an empty string, not null, for a missing node or attribute, so the
        // comparisons below need no null checks.
        const char* v_text = v.text().get();
        if (std::strcmp(type, "inlineStr") == 0)
            return GridCell::of_text(ooxml::rich_text(child(c, "is")));
        if (std::strcmp(type, "s") == 0) {
            bool ok = false;
            const qlonglong index = QByteArray(v_text).trimmed().toLongLong(&ok);
            // The index counts from 0 in the order load_shared_strings stored the texts, so with 3
            // texts the valid ones are 0 to 2.
            if (!ok || index < 0 || index >= qlonglong(m_shared_strings.size())) {
                m_error =
                    QStringLiteral("工作表“%1”的单元格%2引用了不存在的共享文字（第%3项），"
                                   "工作簿已损坏。")
                        .arg(m_grid.sheet_name, a1_name(ref), QString::fromUtf8(v_text).left(20));
                // The message shows at most 20 characters of the stated index, so a damaged cell
                // cannot flood it.
                return std::nullopt;
            }
            return GridCell::of_text(m_shared_strings[std::size_t(index)]);
        }
        if (std::strcmp(type, "str") == 0)
            return GridCell::of_text(QString::fromUtf8(v_text));
        if (std::strcmp(type, "b") == 0)
            return GridCell{GridCell::Kind::boolean, std::strcmp(v_text, "1") == 0 ? 1.0 : 0.0,
                            QString::fromUtf8(v_text)};
        if (std::strcmp(type, "e") == 0)
            return GridCell{GridCell::Kind::error, 0, QString::fromUtf8(v_text)};
        if (std::strcmp(type, "d") == 0)
            return GridCell{GridCell::Kind::date, 0, QString::fromUtf8(v_text)};
        if (!v || *v_text == '\0')
            return GridCell{};
        bool ok = false;
        const double number = QByteArray(v_text).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number)) // a damaged file; shown as what it holds
            return GridCell::of_text(QString::fromUtf8(v_text));
        const int style = attribute(c, "s").as_int(0);
        // Dates stored as numbers differ from plain numbers only by their style. Such a cell keeps
        // its number and has no text, unlike the "d" type above, which has text and a number of 0.
        // A style index beyond the list, as when the workbook has no styles part, gives a plain
        // number.
        if (style > 0 && std::size_t(style) < m_date_style.size() &&
            m_date_style[std::size_t(style)])
            return GridCell{GridCell::Kind::date, number, {}};
        return GridCell::of_number(number);
    }

    SheetReadLimits m_limits;
    // These two are references to the reader's own lists, so the collector must not outlive the
    // read() call that makes it.
    const std::vector<QString>& m_shared_strings;
    const std::vector<bool>& m_date_style;
    SheetGrid m_grid;
    int m_last_row = -1;
    QString m_error;
};

} // namespace

Status XlsxSheetReader::open(const QString& path) {
    // The loaders below append to these lists, so without clearing, a second open() would mix two
    // workbooks and shift every index.
    m_sheets.clear();
    m_shared_strings.clear();
    m_date_style.clear();
    if (const Status opened = m_zip.open(path); !opened.ok())
        return opened;
    return load_sheets();
}

Status XlsxSheetReader::load_sheets() {
    // The workbook part is the package's office document, "xl/workbook.xml"
    // in every workbook seen so far.
    m_workbook_part = QStringLiteral("xl/workbook.xml");
    pugi::xml_document package_rels;
    // The package relationships only refine the default name: if they are absent, unreadable or
    // name no office document, the default stays.
    if (m_zip.contains(QStringLiteral("_rels/.rels")) &&
        parse_into(package_rels, m_zip.read(QStringLiteral("_rels/.rels"), small_part_limit))
            .ok()) {
        const QString stated =
            ooxml::first_target_of_type(package_rels, QString(), QStringLiteral("/officeDocument"));
        if (!stated.isEmpty())
            m_workbook_part = stated;
    }
    pugi::xml_document workbook;
    if (!m_zip.contains(m_workbook_part))
        return failure(broken_workbook());
    if (const auto parsed = parse_into(workbook, m_zip.read(m_workbook_part, small_part_limit));
        !parsed.ok())
        return failure(parsed.error());
    pugi::xml_document rels;
    const QString rels_part = ooxml::rels_name(m_workbook_part);
    // Unlike the package relationships, these are required, because a sheet's part can be found
    // only through its relationship id.
    if (const auto parsed = parse_into(rels, m_zip.read(rels_part, small_part_limit)); !parsed.ok())
        return failure(parsed.error());

    const pugi::xml_node sheets = child(child(workbook, "workbook"), "sheets");
    // The workbook's sheet order is kept, as read() takes the first entry when no name is given. A
    // sheet whose part is not in the zip is still listed and fails only when it is read.
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling())
        if (s.type() == pugi::node_element && is(s, "sheet"))
            m_sheets.emplace_back(attr_text(s, "name"),
                                  ooxml::target_of(rels, m_workbook_part, attr_text(s, "id")));
    if (m_sheets.empty())
        return failure(QStringLiteral("工作簿中没有工作表。"));

    const QString strings =
        ooxml::first_target_of_type(rels, m_workbook_part, QStringLiteral("/sharedStrings"));
    if (!strings.isEmpty() && m_zip.contains(strings))
        if (const Status loaded = load_shared_strings(strings); !loaded.ok())
            return loaded;
    const QString styles =
        ooxml::first_target_of_type(rels, m_workbook_part, QStringLiteral("/styles"));
    if (!styles.isEmpty() && m_zip.contains(styles))
        if (const Status loaded = load_date_styles(styles); !loaded.ok())
            return loaded;
    return success();
}

Status XlsxSheetReader::load_shared_strings(const QString& part) {
    pugi::xml_document doc;
    if (const auto parsed = parse_into(doc, m_zip.read(part, shared_strings_limit)); !parsed.ok())
        return failure(parsed.error());
    // Each si element gets an entry, even one with no text, because cells refer to the texts by
    // position.
    for (pugi::xml_node si = child(doc, "sst").first_child(); si; si = si.next_sibling())
        if (si.type() == pugi::node_element && is(si, "si"))
            m_shared_strings.push_back(ooxml::rich_text(si));
    return success();
}

Status XlsxSheetReader::load_date_styles(const QString& part) {
    pugi::xml_document doc;
    if (const auto parsed = parse_into(doc, m_zip.read(part, small_part_limit)); !parsed.ok())
        return failure(parsed.error());
    const pugi::xml_node sheet = child(doc, "styleSheet");
    // Holds whether each custom number format shows a date, by format id; it must be filled before
    // the styles below look their ids up.
    std::map<int, bool> custom_is_date;
    for (pugi::xml_node f = child(sheet, "numFmts").first_child(); f; f = f.next_sibling())
        if (f.type() == pugi::node_element && is(f, "numFmt"))
            custom_is_date[attribute(f, "numFmtId").as_int(-1)] =
                is_date_format_code(attr_text(f, "formatCode"));
    for (pugi::xml_node xf = child(sheet, "cellXfs").first_child(); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || !is(xf, "xf"))
            continue;
        const int id = attribute(xf, "numFmtId").as_int(0);
        const auto custom = custom_is_date.find(id);
        // The workbook's own definition goes before the built-in meaning: id 14 redefined as
        // "0.00" is no date, while without a definition it is one. Each xf adds exactly one flag,
        // since a cell's s attribute is a position in this list.
        m_date_style.push_back(custom != custom_is_date.end() ? custom->second
                                                              : is_date_format_id(id));
    }
    return success();
}

QStringList XlsxSheetReader::sheet_names() const {
    QStringList names;
    for (const auto& [name, part] : m_sheets)
        names << name;
    return names;
}

Result<SheetGrid> XlsxSheetReader::read(const QString& sheet, const SheetReadLimits& limits) const {
    // An empty name keeps the first sheet. With no sheets loaded this is already the end, so the
    // check below also covers a read() before open().
    auto chosen = m_sheets.begin();
    if (!sheet.isEmpty())
        chosen = std::find_if(m_sheets.begin(), m_sheets.end(),
                              [&](const auto& entry) { return entry.first == sheet; });
    if (chosen == m_sheets.end())
        return failure(QStringLiteral("工作簿中没有工作表“%1”。").arg(sheet));
    const auto& [name, part] = *chosen;
    if (part.isEmpty() || !m_zip.contains(part))
        return failure(QStringLiteral("工作表“%1”已损坏。").arg(name));

    // Reading goes on until the end of the sheet's data, a limit or a fault.
    RowCollector collector(name, limits, m_shared_strings, m_date_style);
    static const QByteArray sheet_data("sheetData");
    // Set once the opening tag has been passed; from then on pending begins inside the data, at a
    // row boundary.
    bool in_data = false;
    // Stays false if the part runs out before its data closes or the callback gives up on an
    // overlong row; both are reported as damage after the stream.
    bool finished = false;
    QByteArray pending;
    const Status streamed = m_zip.stream(part, [&](const QByteArray& piece) {
        pending += piece;
        if (!in_data) {
            const qsizetype start = find_tag(pending, 0, sheet_data, false);
            const qsizetype open_end = start < 0 ? -1 : pending.indexOf('>', start);
            if (open_end < 0) {
                // Keep only what may begin the tag.
                const qsizetype last = pending.lastIndexOf('<');
                pending = last < 0 ? QByteArray() : pending.mid(last);
                return true;
            }
            if (pending[open_end - 1] == '/') { // <sheetData/>: no rows
                finished = true;
                return false;
            }
            // What follows the tag in the same piece may already hold rows, so control goes on
            // below instead of waiting for the next piece.
            pending.remove(0, open_end + 1);
            in_data = true;
        }
        const qsizetype data_end = find_tag(pending, 0, sheet_data, true);
        // Until the closing tag arrives, only rows already complete are taken: from
        // "<row>..</row><row>.." the first is cut off and the second waits for its end.
        const qsizetype rows_end = data_end >= 0 ? data_end : end_of_last_row(pending);
        // No row has ended yet, so more is awaited, but only while the buffer is within the limit.
        // Returning false here leaves finished unset.
        if (rows_end < 0)
            return pending.size() <= row_xml_limit;
        const bool go_on = collector.take_rows(pending.constData(), rows_end);
        // The collector has to parse before this, as it reads straight from the buffer. What stays
        // is the unfinished row, to be continued by the next piece.
        pending.remove(0, rows_end);
        finished = data_end >= 0 || !go_on;
        return !finished;
    });
    // The order matters: a failure of the stream comes first, then the collector's specific
    // message. A fault in the collector also sets finished, so leaving out its check would pass a
    // damaged sheet off as a success.
    if (!streamed.ok())
        return failure(streamed.error());
    if (!collector.error().isEmpty())
        return failure(collector.error());
    if (!finished)
        return failure(QStringLiteral("工作表“%1”已损坏。").arg(name));
    return success(std::move(collector.grid()));
}
