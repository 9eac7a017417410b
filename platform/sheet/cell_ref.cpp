/*
 * Converts between cell positions counted from 0 and A1 names, whose column letters form a base-26
 * number without a zero digit.
 */
#include "platform/sheet/cell_ref.h"

QString column_letters(int column) {
    QString letters;
    // Letters stand for 1 to 26, hence the minus one before each division: column 27 starts as 28,
    // which gives B, and the remaining 1 gives A, making "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString a1_name(CellRef cell) {
    return column_letters(cell.column) + QString::number(cell.row + 1);
}

std::optional<CellRef> parse_a1(const QString& name) {
    qsizetype i = 0;
    const qsizetype n = name.size();
    if (i < n && name[i] == u'$')
        ++i;
    long long column = 0;
    const qsizetype letters_start = i;
    // At most four letters are taken; a fifth then fails the digit check below.
    while (i < n && i - letters_start < 4) {
        const QChar ch = name[i].toUpper();
        if (ch < u'A' || ch > u'Z')
            break;
        column = column * 26 + (ch.unicode() - u'A' + 1);
        ++i;
    }
    if (i == letters_start)
        return std::nullopt;
    if (i < n && name[i] == u'$')
        ++i;
    long long row = 0;
    const qsizetype digits_start = i;
    while (i < n && name[i] >= u'0' && name[i] <= u'9' && i - digits_start < 8) {
        row = row * 10 + (name[i].unicode() - u'0');
        ++i;
    }
    // Requiring i == n rejects trailing text, a ninth digit included.
    if (i == digits_start || i != n || row < 1)
        return std::nullopt;
    const CellRef cell{int(row - 1), int(column - 1)};
    if (row > sheet_max_rows || column > sheet_max_columns)
        return std::nullopt;
    return cell;
}
