/*
 * Copies a formula from left to right and replaces only its row-column references. At each letter
 * read_part() is tried for R and then C; if together they form a complete reference, it is
 * resolved against the cell at and written in A1 form, and otherwise the whole word is copied.
 * Quoted texts are copied in one step, so letters inside them are not taken for references.
 */
#include "platform/sheet/r1c1_formula.h"

namespace {

bool is_name_char(QChar ch) {
    return ch.isLetterOrNumber() || ch == u'_' || ch == u'.';
}

// One part of a reference: R or C, then "[offset]", a number, or nothing
// (the same row or column).
struct RefPart {
    bool absolute = false;
    long long value = 0; // offset, or the 1-based number when absolute
};

// Moves i only on success, so the caller can try a part and carry on from the same place.
bool read_part(const QString& text, qsizetype& i, QChar letter, RefPart& part) {
    if (i >= text.size() || text[i].toUpper() != letter)
        return false;
    qsizetype j = i + 1;
    part = RefPart{};
    if (j < text.size() && text[j] == u'[') {
        ++j;
        bool negative = false;
        if (j < text.size() && (text[j] == u'-' || text[j] == u'+'))
            negative = text[j++] == u'-';
        const qsizetype digits = j;
        // Eight digits at most keep the value far from overflow; the range check comes later in
        // r1c1_to_a1().
        while (j < text.size() && text[j].isDigit() && j - digits < 8)
            part.value = part.value * 10 + text[j++].digitValue();
        if (j == digits || j >= text.size() || text[j] != u']')
            return false;
        ++j;
        if (negative)
            part.value = -part.value;
    } else if (j < text.size() && text[j].isDigit()) {
        part.absolute = true;
        const qsizetype digits = j;
        while (j < text.size() && text[j].isDigit() && j - digits < 8)
            part.value = part.value * 10 + text[j++].digitValue();
    }
    i = j;
    return true;
}

} // namespace

Result<QString> r1c1_to_a1(const QString& formula, CellRef at) {
    QString out;
    qsizetype i = formula.startsWith(u'=') ? 1 : 0;
    const qsizetype n = formula.size();
    while (i < n) {
        const QChar ch = formula[i];
        if (ch == u'"') {
            const qsizetype end = formula.indexOf(u'"', i + 1);
            if (end < 0)
                return failure(QStringLiteral("公式中的引号不成对：%1").arg(formula));
            // A doubled quote inside a text continues the text.
            qsizetype close = end;
            while (close + 1 < n && formula[close + 1] == u'"') {
                close = formula.indexOf(u'"', close + 2);
                if (close < 0)
                    return failure(QStringLiteral("公式中的引号不成对：%1").arg(formula));
            }
            out += formula.mid(i, close - i + 1);
            i = close + 1;
            continue;
        }
        if (!ch.isLetter() && ch != u'_') {
            out += ch;
            ++i;
            continue;
        }
        // A name: either a reference such as RC[-1] or a function / word.
        qsizetype j = i;
        RefPart row, column;
        const bool has_row = read_part(formula, j, u'R', row);
        const bool has_column = read_part(formula, j, u'C', column);
        // Tells references from words: ROUND begins with a valid R part but goes on with a name
        // character, and a following "(" marks a function.
        const bool ends_here = j >= n || (!is_name_char(formula[j]) && formula[j] != u'(');
        if (has_row && has_column && ends_here) {
            // Rows and columns are 0-based here. In D2 (row 1, column 3), RC[-1] gives row 1,
            // column 2, written C2; R2C3 gives $C$2. R0 becomes -1 and is refused below.
            const long long r = row.absolute ? row.value - 1 : at.row + row.value;
            const long long c = column.absolute ? column.value - 1 : at.column + column.value;
            if (r < 0 || r >= sheet_max_rows || c < 0 || c >= sheet_max_columns)
                return failure(
                    QStringLiteral("公式的引用超出工作表范围：%1").arg(formula.mid(i, j - i)));
            out += (column.absolute ? QStringLiteral("$") : QString()) + column_letters(int(c)) +
                   (row.absolute ? QStringLiteral("$") : QString()) + QString::number(r + 1);
            i = j;
            continue;
        }
        if ((has_row || has_column) && ends_here)
            return failure(QStringLiteral("不支持整行或整列的引用：%1").arg(formula.mid(i, j - i)));
        // Starts again from the beginning of the word, since read_part() may have moved j into it.
        j = i;
        while (j < n && is_name_char(formula[j]))
            ++j;
        out += formula.mid(i, j - i);
        i = j;
    }
    return success(out);
}
