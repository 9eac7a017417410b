/*
 * Replaces the stored text of chosen cells in a worksheet's XML with the shortest decimal text
 * that reads back as exactly the same double. A separate check tells whether a number would change
 * when written with 16 significant digits.
 */
#include "platform/sheet/exact_numbers_xml.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray shortest_text(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QByteArray(buffer, end - buffer);
}

} // namespace

// Writes the number with 16 digits and reads it back: 0.1 + 0.2 becomes 0.3, a different double,
// so the result is true.
bool loses_digits_when_stored(double v) {
    char stored[40];
    std::snprintf(stored, sizeof stored, "%.16G", v);
    return std::strtod(stored, nullptr) != v;
}

// One pass over the cells of the part: the sheets are written by the program
// itself, so every cell reads <c r="REF" ...><v>TEXT</v></c>.
QByteArray with_exact_numbers(const QByteArray& sheet_xml, const std::map<QString, double>& cells) {
    QByteArray out;
    out.reserve(sheet_xml.size() + qsizetype(cells.size()) * 2);
    std::size_t found = 0;
    qsizetype copied = 0;
    const QByteArray cell_start = "<c r=\"";
    for (qsizetype at = sheet_xml.indexOf(cell_start); at >= 0;
         at = sheet_xml.indexOf(cell_start, at + 1)) {
        const qsizetype name_start = at + cell_start.size();
        const qsizetype name_end = sheet_xml.indexOf('"', name_start);
        if (name_end < 0)
            break;
        const auto cell =
            cells.find(QString::fromLatin1(sheet_xml.mid(name_start, name_end - name_start)));
        if (cell == cells.end())
            continue;
        const qsizetype value_start = sheet_xml.indexOf("<v>", name_end);
        const qsizetype value_end = sheet_xml.indexOf("</v>", value_start);
        const qsizetype cell_end = sheet_xml.indexOf("</c>", name_end);
        // A listed cell without a value of its own would match the next cell's; the comparison
        // with cell_end catches that.
        if (value_start < 0 || value_end < 0 || value_end > cell_end)
            return {};
        // Copies everything since the last replaced value, up to and including this <v>.
        out += sheet_xml.mid(copied, value_start + 3 - copied);
        out += shortest_text(cell->second);
        copied = value_end;
        ++found;
    }
    // An empty result means failure, here because a listed cell was not found.
    if (found != cells.size())
        return {};
    out += sheet_xml.mid(copied);
    return out;
}
