/*
 * Turns the bytes of a delimited text file into a grid of text cells. The bytes are decoded
 * strictly, the separator is chosen from the first record, and then one pass over the characters
 * builds field, row and grid. The two lambdas share that state with the loop: end_record() closes
 * the last field through end_field() before it stores the row. Passing a limit is no error:
 * reading stops and the grid so far is returned, with the first cell beyond the limit noted in it.
 */
#include "platform/sheet/delimited_text_reader.h"

#include "common/text_decoding.h"

#include <QList>

#include <array>

namespace {

// The separator the first record holds most of outside quotes; a comma when
// it holds none.
QChar separator_of(const QString& text) {
    // The order settles ties, since only a higher count replaces the best so far: comma, then tab,
    // then semicolon.
    const std::array<QChar, 3> candidates{u',', u'\t', u';'};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const QChar c : text) {
        // A doubled quote flips the state twice, so it needs no case of its own.
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (std::size_t k = 0; k < candidates.size(); ++k)
                counts[k] += c == candidates[k];
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < candidates.size(); ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

// The text, or the reason why not naming the first line that is no text.
Result<QString> decoded(const QByteArray& bytes) {
    const TextFileEncoding encoding = text_file_encoding(bytes);
    const QByteArray body = bytes.mid(encoding.bom_size);
    if (std::optional<QString> text = decode_text_strict(body, encoding.encoding))
        return success(std::move(*text));
    // Neither encoding uses line-feed bytes inside a character.
    const QList<QByteArray> lines = with_lone_cr_as_lf(body).split('\n');
    // Only reached when the whole text failed; decoding line by line finds the line number to
    // report.
    for (qsizetype k = 0; k < lines.size(); ++k)
        if (!decode_text_strict(lines[k], encoding.encoding))
            return failure(QStringLiteral("第%1行含有无法识别的文字。").arg(k + 1));
    return failure(QStringLiteral("文件含有无法识别的文字。"));
}

} // namespace

Result<SheetGrid> read_delimited_text(const QByteArray& bytes, const QString& sheet_name,
                                      const SheetReadLimits& limits) {
    Result<QString> text_read = decoded(bytes);
    if (!text_read.ok())
        return failure(text_read.error());
    const QString& text = text_read.value();
    const QChar separator = separator_of(text);

    SheetGrid grid;
    grid.sheet_name = sheet_name;
    GridRow row{0, {}};
    int column = 0;
    QString field;
    bool field_was_quoted = false;
    int quote_started_row = -1;

    // Ends the field; false when it lies past the column limit.
    auto end_field = [&]() {
        const bool within = put_cell(row, column, GridCell::of_text(field), limits.max_columns);
        if (!within)
            grid.beyond_columns = CellRef{row.row, column};
        field.clear();
        field_was_quoted = false;
        ++column;
        return within;
    };
    // Ends the record; false once reading is to stop.
    auto end_record = [&]() {
        // When the last field is past the column limit, the row is dropped, not stored in part.
        if (!end_field())
            return false;
        // A record that left no cells is not stored, yet the row number below still advances, so
        // later rows keep their record numbers. Such records do not count towards max_rows either.
        if (!row.cells.empty()) {
            if (int(grid.rows.size()) >= limits.max_rows) {
                grid.beyond_rows = CellRef{row.row, 0};
                return false;
            }
            grid.rows.push_back(std::move(row));
        }
        row = GridRow{row.row + 1, {}};
        column = 0;
        return true;
    };

    const qsizetype size = text.size();
    for (qsizetype k = 0; k < size; ++k) {
        const QChar c = text[k];
        if (quote_started_row >= 0) { // inside a quoted field
            if (c != u'"') {
                field += c;
            } else if (k + 1 < size && text[k + 1] == u'"') {
                // A doubled quote stands for one, and the second is skipped: "a""b" reads as a"b.
                field += u'"';
                ++k;
            } else {
                quote_started_row = -1;
            }
        } else if (c == u'"' && field.trimmed().isEmpty() && !field_was_quoted) {
            // A quote opens a quoted field only when nothing but blanks came before it, and those
            // blanks are dropped. Elsewhere, as in ab"c, it is ordinary text.
            field.clear();
            field_was_quoted = true;
            quote_started_row = row.row;
        } else if (c == separator) {
            if (!end_field())
                return success(std::move(grid));
        } else if (c == u'\n' || c == u'\r') {
            // A CR LF pair ends one record, not two.
            if (c == u'\r' && k + 1 < size && text[k + 1] == u'\n')
                ++k;
            if (!end_record())
                return success(std::move(grid));
        } else {
            field += c; // text after a closing quote is kept, as spreadsheets do
        }
    }
    if (quote_started_row >= 0)
        return failure(
            QStringLiteral("第%1行的引号没有结束，文件不完整。").arg(quote_started_row + 1));
    // Stores a last record that has no line break after it. The quoted flag covers a final ""
    // whose text is empty, while a file ending in a line break adds no further record.
    if (column > 0 || !field.isEmpty() || field_was_quoted)
        end_record();
    return success(std::move(grid));
}
