/*
 * Makes a random class, writes it as a file and then breaks the bytes. make_valid_sheet() gives
 * both the cells as texts and the values behind them, so a reader's result can be compared with
 * what went in. csv_bytes() turns the cells into a text file; xlsx_parts() turns them into
 * worksheet XML, which xlsx_bytes() packs. damage_xml() works on XML and therefore belongs between
 * those two steps. The random choices are drawn from the caller's generator, so a failing case can
 * be repeated from its seed.
 */
#pragma once

// Valid grade sheets of random classes, as .csv bytes and as .xlsx packages,
// and ways to damage them, for the robustness tests of the sheet reader.

#include "common/gbk_codec.h"
#include "common/number_text.h"
#include "tests/platform/sheet/sheet_packages.h"

#include <QRandomGenerator>

namespace quorvel::damaged_grade_sheets {

using namespace Qt::StringLiterals;

// The flags tell which optional parts the cells contain. full_marks is filled even without a 满分
// row, and names has one entry per student, empty when there is no identifier column. Students are
// counted from 0 here, unlike in the columns of a GradeSheet, which count from 1.
struct ValidSheet {
    int questions = 0;
    int students = 0;
    bool header = false;
    bool full_mark_row = false;
    bool identifiers = false;
    bool total = false;
    QStringList full_marks;
    QStringList names;
    std::vector<std::vector<double>> scores; // [student][question]
    // The cells row by row, as texts; numbers are those that count as numeric.
    QList<QStringList> rows;
};

inline ValidSheet make_valid_sheet(QRandomGenerator& random) {
    static const QStringList marks{u"10"_s, u"20"_s, u"12.5"_s, u"100"_s, u"5"_s, u"0.5"_s};
    ValidSheet sheet;
    // The upper bound is excluded: 1 to 9 questions, the most a grade sheet may have, and 1 to 40
    // students.
    sheet.questions = int(random.bounded(1, 10));
    sheet.students = int(random.bounded(1, 41));
    sheet.header = random.bounded(2);
    sheet.full_mark_row = random.bounded(2);
    // An identifier column is told by its heading or by names; a numeric one
    // without a heading would be a question.
    sheet.identifiers = sheet.full_mark_row || random.bounded(2);
    // A total is written only under a heading. Without one it would have to be recognised by its
    // sums, which is not done for a sheet of two columns.
    sheet.total = sheet.header && random.bounded(2);
    if (sheet.header) {
        QStringList row;
        if (sheet.identifiers)
            row << (random.bounded(2) ? u"姓名"_s : u"学号"_s);
        for (int q = 0; q < sheet.questions; ++q)
            row << QStringLiteral("第%1题").arg(q + 1);
        if (sheet.total)
            row << u"总分"_s;
        sheet.rows << row;
    }
    for (int q = 0; q < sheet.questions; ++q)
        sheet.full_marks << marks[random.bounded(marks.size())];
    // This row has no cell under the total heading, so it is one shorter than the header when
    // there is a total.
    if (sheet.full_mark_row) {
        QStringList row{u"满分"_s};
        row << sheet.full_marks;
        sheet.rows << row;
    }
    for (int i = 0; i < sheet.students; ++i) {
        QStringList row;
        const QString name = QStringLiteral("学生%1").arg(i + 1);
        if (sheet.identifiers)
            row << name;
        sheet.names << (sheet.identifiers ? name : QString());
        std::vector<double> scores;
        double sum = 0;
        for (int q = 0; q < sheet.questions; ++q) {
            // Scores run from 0 to 20 in halves, which a double holds exactly, so the written
            // total equals the sum without rounding error. They are not tied to the full marks: a
            // 15 may stand under a full mark of 5.
            const double score = random.bounded(41) / 2.0;
            scores.push_back(score);
            sum += score;
            row << general_text(score);
        }
        if (sheet.total)
            row << general_text(sum);
        sheet.scores.push_back(scores);
        sheet.rows << row;
    }
    return sheet;
}

// The sheet as a .csv file in a random separator, quoting and encoding.
inline QByteArray csv_bytes(QRandomGenerator& random, const ValidSheet& sheet) {
    const QChar separator = QStringLiteral(",;\t")[random.bounded(3)];
    // Quoting needs no escapes, because no cell made above contains a quote or one of the
    // separators.
    const bool quote_all = random.bounded(2);
    QStringList lines;
    for (const QStringList& row : sheet.rows) {
        QStringList fields;
        for (const QString& cell : row)
            fields << (quote_all ? u'"' + cell + u'"' : cell);
        lines << fields.join(separator);
    }
    const QString text = lines.join(random.bounded(2) ? u"\r\n"_s : u"\n"_s) + u"\n"_s;
    // UTF-8 without a mark, UTF-8 with a byte order mark, or GB18030; the reader is not told
    // which.
    switch (random.bounded(3)) {
    case 0:
        return text.toUtf8();
    case 1:
        return "\xEF\xBB\xBF" + text.toUtf8();
    default:
        return encode_gb18030(text);
    }
}

// The sheet's worksheet XML (numbers as numbers, texts shared or inline) and
// its shared texts.
inline std::pair<QByteArray, QStringList> xlsx_parts(QRandomGenerator& random,
                                                     const ValidSheet& sheet) {
    QStringList shared;
    QByteArray rows;
    const bool inline_texts = random.bounded(2);
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        rows += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (qsizetype c = 0; c < sheet.rows[r].size(); ++c) {
            const QString& text = sheet.rows[r][c];
            // The widest sheet has an identifier, nine questions and a total, 11 columns in all,
            // so a single letter from A to K is enough.
            const QByteArray name = QByteArray(1, char('A' + c)) + QByteArray::number(r + 1);
            bool ok = false;
            text.toDouble(&ok);
            // Whatever parses as a number is written as a number, so scores, full marks and totals
            // are numeric cells, while headings and names are texts.
            if (ok) {
                rows += "<c r=\"" + name + "\"><v>" + text.toUtf8() + "</v></c>";
            } else if (inline_texts) {
                rows += "<c r=\"" + name + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() +
                        "</t></is></c>";
            } else {
                // The index is the list's size before the text is added, so the first text gets 0.
                // Equal texts are not merged.
                rows += "<c r=\"" + name + "\" t=\"s\"><v>" + QByteArray::number(shared.size()) +
                        "</v></c>";
                shared << text;
            }
        }
        rows += "</row>";
    }
    return {sheet_packages::worksheet(rows), shared};
}

// strings_xml is a finished XML part, not the list from xlsx_parts(), so the caller can damage it
// as well before packing.
inline QByteArray xlsx_bytes(const QByteArray& sheet_xml, const QByteArray& strings_xml) {
    ZipPackage zip = sheet_packages::package(sheet_xml, strings_xml);
    return zip.zip_data();
}

// From 0 to the size, both included. The end is a valid place to insert but not to read, and empty
// input gives 0.
inline qsizetype random_position(QRandomGenerator& random, const QByteArray& bytes) {
    return qsizetype(random.bounded(quint32(bytes.size() + 1)));
}

inline QByteArray random_bytes(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Replaces one random occurrence of what with by, if there is one.
inline void replace_one(QRandomGenerator& random, QByteArray& bytes, const QByteArray& what,
                        const QByteArray& by) {
    // count() also counts overlapping matches, and the search below moves on by one byte, so both
    // see the same ones. With three matches skip is 0 to 2, and 2 leads to the third.
    const qsizetype count = bytes.count(what);
    if (count == 0)
        return;
    qsizetype skip = qsizetype(random.bounded(quint32(count)));
    qsizetype at = bytes.indexOf(what);
    while (skip-- > 0)
        at = bytes.indexOf(what, at + 1);
    bytes.replace(at, what.size(), by);
}

// Damage any text file may suffer, and what other tools put into cells.
inline void damage_text(QRandomGenerator& random, QByteArray& bytes) {
    static const QList<QByteArray> odd_cells{"",     "1e400", "NaN",  "inf",        "TRUE",
                                             "-5",   "1,5",   "\"",   "2024-06-01", "满分",
                                             "总分", "\xFF",  "\x81", "\"\"\"",     "#DIV/0!"};
    switch (random.bounded(9)) {
    case 0:
        bytes.truncate(random_position(random, bytes));
        break;
    case 1:
        bytes.remove(random_position(random, bytes), random.bounded(1, 30));
        break;
    case 2:
        bytes.insert(random_position(random, bytes), random_bytes(random, random.bounded(1, 20)));
        break;
    case 3: {
        const qsizetype at = random_position(random, bytes);
        qsizetype end = at;
        // The cast is needed because std::isdigit is undefined for negative values, which bytes of
        // Chinese text have where char is signed.
        while (end < bytes.size() && (std::isdigit(uchar(bytes[end])) || bytes[end] == '.'))
            ++end;
        // Replaces the digits from the chosen place onwards: 12.5 hit at the 2 can become 1NaN.
        // Away from a digit the range is empty and the odd text is just inserted.
        bytes.replace(at, end - at, odd_cells[random.bounded(odd_cells.size())]);
        break;
    }
    case 4:
        bytes.insert(random_position(random, bytes),
                     QByteArray(1, ",;\t\"\n\r"[random.bounded(6)]));
        break;
    case 5:
        replace_one(random, bytes, QByteArray(1, ",;\t\"\n"[random.bounded(5)]), QByteArray());
        break;
    case 6: {
        // split() gives at least one entry even for empty bytes, so the bound is never 0. The
        // copied line usually lands inside another one.
        const QList<QByteArray> lines = bytes.split('\n');
        bytes.insert(random_position(random, bytes), lines[random.bounded(lines.size())] + '\n');
        break;
    }
    case 7:
        bytes.insert(random_position(random, bytes), QByteArray(random.bounded(1, 4), '\0'));
        break;
    default:
        bytes.insert(random_position(random, bytes), "\n\n");
        break;
    }
}

// Damage to the markup of a worksheet or shared-text part.
inline void damage_xml(QRandomGenerator& random, QByteArray& xml) {
    // Values 6 and 7 both reach the default, so a quarter of the draws damage the XML as plain
    // text.
    switch (random.bounded(8)) {
    case 0:
        // The cell keeps its index into the shared texts but claims to be a truth value, a date,
        // an error or N, which is no cell type of the format.
        replace_one(random, xml, "t=\"s\"", QByteArray("t=\"") + "bdeN"[random.bounded(4)] + '"');
        break;
    case 1:
        // A score of 8 becomes 99998, and a shared-text index of 3 becomes 99993, far past the end
        // of the list.
        replace_one(random, xml, "<v>", "<v>9999");
        break;
    case 2:
        replace_one(random, xml, "</row>", QByteArray());
        break;
    case 3:
        replace_one(random, xml, "r=\"", random.bounded(2) ? "r=\"Z" : "x=\"");
        break;
    case 4:
        // The entity b stands for eight times the ten letters of a, so a parser that expands it
        // finds 80 letters in front of a number.
        xml.prepend("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>");
        replace_one(random, xml, "<v>", "<v>&b;");
        break;
    case 5:
        replace_one(random, xml, "<c ", "<c s=\"7\" ");
        break;
    default:
        damage_text(random, xml);
        break;
    }
}

} // namespace quorvel::damaged_grade_sheets
