// Reading the sheets of grade sheet files: workbooks saved by LibreOffice
// and openpyxl, .csv and .tsv as other tools write them, markup no
// application writes on request, damaged files and a sheet of a million rows.

#include "common/number_text.h"
#include "platform/sheet/delimited_text_reader.h"
#include "platform/sheet/sheet_file.h"
#include "sheet_packages.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestSheetFile : public QObject {
    Q_OBJECT

  private slots:
    void fixtures_data();
    void fixtures();
    void sheet_names_data();
    void sheet_names();
    void dates_truth_values_and_merged_cells_data();
    void dates_truth_values_and_merged_cells();
    void markup_data();
    void markup();
    void damaged_files_data();
    void damaged_files();
    void million_rows_stop_at_the_limit();
    void text_files_data();
    void text_files();

  private:
    // Shared by the tests that write files; data rows reuse the same names and overwrite each
    // other's files.
    QTemporaryDir m_dir;
};

namespace {

// The first number is the row limit. The small sheets stay well below it, so none of them is cut
// off.
const SheetReadLimits limits{100, 11};

// The fixtures are found through the source folder compiled in, whatever the working directory is.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/") + name;
}

// The prefixes b:, d: and e: make truth values, dates and errors visible in the expected rows.
// Numbers and texts get none and look alike, which is why fixtures checks the kind of one cell
// separately.
QString shown(const GridCell& cell) {
    switch (cell.kind) {
    case GridCell::Kind::empty:
        return QString();
    case GridCell::Kind::number:
        return general_text(cell.number);
    case GridCell::Kind::text:
        return cell.text;
    case GridCell::Kind::boolean:
        return u"b:"_s + general_text(cell.number);
    case GridCell::Kind::date:
        // A date comes either as text, such as 2024-06-01, or as a serial number, such as 45444;
        // the text is shown if there is one.
        return u"d:"_s + (cell.text.isEmpty() ? general_text(cell.number) : cell.text);
    case GridCell::Kind::error:
        return u"e:"_s + cell.text;
    }
    return QString();
}

// Each row as "row:cell|cell|...", rows counted from 1 as a spreadsheet shows them.
QStringList shown(const SheetGrid& grid) {
    QStringList rows;
    for (const GridRow& row : grid.rows) {
        QStringList cells;
        for (const GridCell& cell : row.cells)
            cells << shown(cell);
        // Empty cells leave nothing between their bars, so a row 4 with only C4 filled as 3 reads
        // "4:||3".
        rows << QString::number(row.row + 1) + u':' + cells.join(u'|');
    }
    return rows;
}

// The class table most fixtures hold: headings, full marks, then the students from index 2 on.
const QStringList class_rows{u"1:姓名|第1题|第2题|第3题|总分"_s,
                             u"2:满分|10|20|30|60"_s,
                             u"3:张三|8|15|27|50"_s,
                             u"4:李四|10|20|30|60"_s,
                             u"5:王五|5.5|12|18|35.5"_s,
                             u"6:赵六|0|7|21|28"_s,
                             u"7:钱七|9|18.5|25|52.5"_s};

// Raises the row numbers from from_index on. With 4 and 1, "5:王五..." becomes "6:王五...", which is
// what a blank row 5 in the sheet causes. The list is a copy, so class_rows stays as it is.
QStringList renumbered(QStringList rows, int from_index, int shift) {
    for (qsizetype k = from_index; k < rows.size(); ++k) {
        // The first colon ends the row number; colons inside cells come later and are left alone.
        const qsizetype colon = rows[k].indexOf(u':');
        rows[k] = QString::number(rows[k].left(colon).toInt() + shift) + rows[k].mid(colon);
    }
    return rows;
}

// Cuts the last cell with its bar, so "3:张三|8|15|27|50" becomes "3:张三|8|15|27": a blank at the end
// of a row is expected to leave no cell. The headings and the full marks, at indexes 0 and 1, keep
// their last cell.
QStringList without_totals(QStringList rows) {
    for (qsizetype k = 2; k < rows.size(); ++k)
        rows[k] = rows[k].left(rows[k].lastIndexOf(u'|'));
    return rows;
}

} // namespace

void TestSheetFile::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("numbers_are_numbers");
    // Formula results are read from the .xlsx; libfreexl gives none for .xls,
    // so the totals LibreOffice computed there read blank.
    QTest::newRow("LibreOffice xlsx, formula totals")
        << u"libreoffice-class.xlsx"_s << u""_s << class_rows << true;
    QTest::newRow("LibreOffice xls")
        << u"libreoffice-class.xls"_s << u"一班"_s << without_totals(class_rows) << true;
    // Cells of text files stay text even when they look like numbers, hence false here and in the
    // other .csv and .tsv rows.
    QTest::newRow("LibreOffice csv") << u"libreoffice-class.csv"_s << u""_s << class_rows << false;
    QTest::newRow("openpyxl xlsx, a blank row skipped")
        << u"openpyxl-class.xlsx"_s << u"一班"_s << renumbered(class_rows, 4, 1) << true;
    QTest::newRow("UTF-8 csv with BOM") << u"class-utf8-bom.csv"_s << u""_s << class_rows << false;
    // The name now holds a semicolon, the file's own separator, and quotes, so it comes through
    // whole only if the quoting is undone correctly.
    QStringList quoted = class_rows;
    quoted[2] = u"3:张;\"三\"|8|15|27|50"_s;
    QTest::newRow("GB18030 csv, semicolons, quoted separator")
        << u"class-gb18030.csv"_s << u""_s << quoted << false;
    // A text file's single sheet carries the file's base name, so asking for "class" must succeed.
    QTest::newRow("tsv without a final line end")
        << u"class.tsv"_s << u"class"_s << class_rows << false;
}

void TestSheetFile::fixtures() {
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QStringList, rows);
    QFETCH(bool, numbers_are_numbers);
    const Result<SheetGrid> grid = read_sheet_file(fixture(file), sheet, limits);
    QVERIFY2(grid.ok(), qPrintable(grid.error()));
    QCOMPARE(shown(grid.value()), rows);
    // The first student's first score, 8, which shown writes the same way as a number and as a
    // text.
    const GridCell& score = grid.value().rows[2].cells[1];
    QCOMPARE(score.kind, numbers_are_numbers ? GridCell::Kind::number : GridCell::Kind::text);
}

void TestSheetFile::sheet_names_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("xlsx") << u"libreoffice-class.xlsx"_s
                          << QStringList{u"一班"_s, u"日期和逻辑值"_s};
    QTest::newRow("xls") << u"libreoffice-class.xls"_s << QStringList{u"一班"_s, u"日期和逻辑值"_s};
    QTest::newRow("openpyxl") << u"openpyxl-class.xlsx"_s
                              << QStringList{u"一班"_s, u"期中"_s, u"日期和逻辑值"_s, u"合并"_s};
    QTest::newRow("csv") << u"class-gb18030.csv"_s << QStringList{u"class-gb18030"_s};
}

void TestSheetFile::sheet_names() {
    QFETCH(QString, file);
    QFETCH(QStringList, names);
    const Result<QStringList> read = sheet_file_sheet_names(fixture(file));
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(read.value(), names);
    // An unknown sheet name must be refused by name, for text files too, rather than answered with
    // the first sheet.
    const Result<SheetGrid> missing = read_sheet_file(fixture(file), u"没有这张表"_s, limits);
    QVERIFY(!missing.ok());
    QVERIFY2(missing.error().contains(u"没有这张表"_s), qPrintable(missing.error()));
}

void TestSheetFile::dates_truth_values_and_merged_cells_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QStringList>("rows");
    // 45444 is the serial number of 2024-06-01, the date that the .xls row below gives as text.
    const QStringList odd{u"1:姓名|第1题|第2题|第3题"_s, u"2:张三|8|d:45444|27"_s,
                          u"3:李四|10|20|b:1"_s};
    QTest::newRow("LibreOffice xlsx") << u"libreoffice-class.xlsx"_s << u"日期和逻辑值"_s << odd;
    QTest::newRow("openpyxl xlsx") << u"openpyxl-class.xlsx"_s << u"日期和逻辑值"_s << odd;
    // libfreexl tells dates but gives a truth value as the number it stands for.
    QTest::newRow("LibreOffice xls")
        << u"libreoffice-class.xls"_s << u"日期和逻辑值"_s
        << QStringList{odd[0], u"2:张三|8|d:2024-06-01|27"_s, u"3:李四|10|20|1"_s};
    // The cell covered by a merge reads empty but keeps its place, so 30 stays under 第3题.
    QTest::newRow("merged cells leave blanks")
        << u"openpyxl-class.xlsx"_s << u"合并"_s
        << QStringList{odd[0], u"2:张三|8|15|27"_s, u"3:李四|10||30"_s};
}

void TestSheetFile::dates_truth_values_and_merged_cells() {
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(QStringList, rows);
    const Result<SheetGrid> grid = read_sheet_file(fixture(file), sheet, limits);
    QVERIFY2(grid.ok(), qPrintable(grid.error()));
    QCOMPARE(shown(grid.value()), rows);
}

void TestSheetFile::markup_data() {
    using namespace sheet_packages;
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("strings");
    QTest::addColumn<QByteArray>("styles");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error"); // a part of the refusal; empty when read

    // Valid indexes are 0 and 1; the refusal rows below use 2 and x.
    const QByteArray two_strings = shared_strings({u"姓名"_s, u"张三"_s});
    // B1 joins its two text runs into 第1题, and B2 shows the stored result of its formula, not the
    // formula.
    QTest::newRow("shared, inline and formula texts")
        << worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\">"
                     "<is><r><t>第1</t></r><r><t>题</t></r></is></c></row>"
                     "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"str\">"
                     "<f>\"8\"</f><v>8</v></c></row>")
        << two_strings << QByteArray() << QStringList{u"1:姓名|第1题"_s, u"2:张三|8"_s}
        << QString();
    // A row or cell without a position follows the one before it: the row after row 4 is 5, and
    // its first cell is in column A. C4 gets two blanks before it. Elements must be recognised
    // whatever their namespace prefix.
    QTest::newRow("prefixes, positions left out, sparse rows")
        << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\"><x:sheetData><x:row><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c>"
                      "</x:row><x:row r=\"4\"><x:c r=\"C4\"><x:v>3</x:v></x:c></x:row><x:row>"
                      "<x:c><x:v>4</x:v></x:c></x:row></x:sheetData></x:worksheet>")
        << QByteArray() << QByteArray() << QStringList{u"1:1|2"_s, u"4:||3"_s, u"5:4"_s}
        << QString();
    // B1 has a formula without a stored result and reads blank. 1e400 is too large for a double,
    // so it must be kept as the written text instead of becoming infinity.
    QTest::newRow("formula results, errors, truth values, date cells")
        << worksheet("<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><f>B9</f></c>"
                     "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D1\" t=\"b\"><v>0</v>"
                     "</c><c r=\"E1\" t=\"d\"><v>2024-06-01</v></c><c r=\"F1\"><v>1e400</v></c>"
                     "</row>")
        << QByteArray() << QByteArray() << QStringList{u"1:2||e:#DIV/0!|b:0|d:2024-06-01|1e400"_s}
        << QString();
    // Cell styles 1 to 11 follow the list below. Id 14 is a built-in date format and id 2 a plain
    // number. The d of [Red] and the M of [Magenta] belong to colour names, so those cells stay
    // numbers, as does the one with the condition [<100]. [h] and [mm] are elapsed times and count
    // as dates.
    QTest::newRow("numbers shown as dates or times")
        << worksheet("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45444</v></c><c r=\"B1\" s=\"2\"><v>1</v>"
                     "</c><c r=\"C1\" s=\"3\"><v>2</v></c><c r=\"D1\" s=\"4\"><v>3</v></c>"
                     "<c r=\"E1\" s=\"5\"><v>4</v></c><c r=\"F1\" s=\"6\"><v>5</v></c>"
                     "<c r=\"G1\" s=\"7\"><v>6</v></c><c r=\"H1\" s=\"8\"><v>7</v></c>"
                     "<c r=\"I1\" s=\"9\"><v>8</v></c><c r=\"J1\" s=\"10\"><v>9</v></c>"
                     "<c r=\"K1\" s=\"11\"><v>10</v></c></row>")
        << QByteArray()
        << styles({{14, {}},
                   {0, u"yyyy/m/d"_s},
                   {0, u"[$-804]yyyy\"年\"m\"月\"d\"日\""_s},
                   {0, u"[h]:mm"_s},
                   {2, {}},
                   {0, u"[Red]0.0"_s},
                   {0, u"0\"分\""_s},
                   {0, u"General"_s},
                   {0, u"[Magenta]0.0"_s},
                   {0, u"[mm]:ss"_s},
                   {0, u"[<100]0;[Red]0"_s}})
        << QStringList{u"1:d:45444|d:1|d:2|d:3|4|5|6|7|8|d:9|10"_s} << QString();
    // Expanded, &lol3; in the sheet would grow to 8 * 10 * 3 = 240 letters; the reader must return
    // the six characters of the reference itself. This works because worksheet and shared_strings
    // insert texts unescaped.
    QTest::newRow("entities are never expanded")
        << worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&lol3;</t></is></c>"
                     "<c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                     "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY lol \"lol\">"
                     "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
                     "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">]>")
        << shared_strings({u"&lol3;"_s}, "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY lol "
                                         "\"lol\"><!ENTITY lol3 \"&lol;&lol;&lol;\">]>")
        << QByteArray() << QStringList{u"1:&lol3;|&lol3;"_s} << QString();
    // A1 is valid, yet the whole sheet is refused and the message names B1, the cell at fault.
    QTest::newRow("shared text past the end")
        << worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v>"
                     "</c></row>")
        << two_strings << QByteArray() << QStringList() << u"单元格B1引用了不存在的共享文字"_s;
    // An index that is no number must not pass as 0, which would show 姓名 in the cell.
    QTest::newRow("shared text without a number")
        << worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>x</v></c></row>") << two_strings
        << QByteArray() << QStringList() << u"单元格A1引用了不存在的共享文字"_s;
    // Row numbers have to rise; a row 2 after row 3 is taken as damage and not sorted into place.
    QTest::newRow("rows out of order")
        << worksheet("<row r=\"3\"><c r=\"A3\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\">"
                     "<v>1</v></c></row>")
        << QByteArray() << QByteArray() << QStringList() << u"工作表“Sheet1”已损坏"_s;
    // The cell's own name says row 7 while it stands in row 1, and neither of the two may win
    // silently.
    QTest::newRow("a cell named for another row")
        << worksheet("<row r=\"1\"><c r=\"A7\"><v>1</v></c></row>") << QByteArray() << QByteArray()
        << QStringList() << u"工作表“Sheet1”已损坏"_s;
    QTest::newRow("broken markup in a row")
        << worksheet("<row r=\"1\"><c r=\"A1\"><v>1</c></row>") << QByteArray() << QByteArray()
        << QStringList() << u"工作表“Sheet1”已损坏"_s;
    // The one row is complete, but the closing tags after it are missing; a partly read sheet must
    // not pass for a whole one.
    QTest::newRow("sheet data cut off")
        << QByteArray("<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>")
        << QByteArray() << QByteArray() << QStringList() << u"工作表“Sheet1”已损坏"_s;
    // A sheet without a sheetData element is refused, while an empty one, in the next row, is a
    // valid sheet with no rows.
    QTest::newRow("no sheet data") << QByteArray("<worksheet/>") << QByteArray() << QByteArray()
                                   << QStringList() << u"工作表“Sheet1”已损坏"_s;
    QTest::newRow("empty sheet data") << QByteArray("<worksheet><sheetData/></worksheet>")
                                      << QByteArray() << QByteArray() << QStringList() << QString();
    // The only cell is a plain number and needs no shared text, but the damaged part still makes
    // the workbook invalid. The message therefore speaks of the workbook, not of the sheet.
    QTest::newRow("broken shared texts")
        << worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>") << QByteArray("<sst><si>")
        << QByteArray() << QStringList() << u"不是有效的 Excel 工作簿"_s;
}

void TestSheetFile::markup() {
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, strings);
    QFETCH(QByteArray, styles);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(u"markup.xlsx"_s);
    // Empty strings or styles leave those parts out of the package altogether.
    QVERIFY(sheet_packages::package(sheet, strings, styles).save(path));
    // An empty sheet name is accepted and reads Sheet1, the only sheet there is.
    const Result<SheetGrid> grid = read_sheet_file(path, QString(), limits);
    if (error.isEmpty()) {
        QVERIFY2(grid.ok(), qPrintable(grid.error()));
        QCOMPARE(shown(grid.value()), rows);
    } else {
        QVERIFY(!grid.ok());
        QVERIFY2(grid.error().contains(error), qPrintable(grid.error()));
    }
}

void TestSheetFile::damaged_files_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    // The damaged files are made from real workbooks, so they fail from the damage and not from
    // some other oddity.
    QFile source(fixture(u"libreoffice-class.xlsx"_s));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray xlsx = source.readAll();
    QFile xls_source(fixture(u"libreoffice-class.xls"_s));
    QVERIFY(xls_source.open(QIODevice::ReadOnly));
    const QByteArray xls = xls_source.readAll();

    QTest::newRow("empty xlsx") << u"a.xlsx"_s << QByteArray() << u"不是有效的 Excel 工作簿"_s;
    QTest::newRow("text named xlsx")
        << u"a.xlsx"_s << QByteArray("姓名,第1题\n") << u"不是有效的 Excel 工作簿"_s;
    // A zip archive keeps its directory at the end, so the first half alone has lost it.
    QTest::newRow("xlsx cut in half")
        << u"a.xlsx"_s << xlsx.left(xlsx.size() / 2) << u"不是有效的 Excel 工作簿"_s;
    // Flips bits in every 97th byte but spares the first and last 200, so the file still begins
    // and ends like the original. Which entry fails first is left open, so the row asks for
    // nothing more than 损坏 in the message.
    QByteArray scrambled = xlsx;
    for (qsizetype k = 200; k < scrambled.size() - 200; k += 97)
        scrambled[k] = char(scrambled[k] ^ 0x5A);
    QTest::newRow("xlsx with damaged entries") << u"a.xlsx"_s << scrambled << u"损坏"_s;
    QTest::newRow("xls cut in half")
        << u"a.xls"_s << xls.left(xls.size() / 2) << u"不是有效的 Excel 97-2003 工作簿"_s;
    // The content decides how a file is read, not its name; this row and the next swap the two
    // extensions.
    QTest::newRow("xlsx saved as xls reads") << u"a.xls"_s << xlsx << QString();
    QTest::newRow("xls saved as xlsx reads") << u"a.xlsx"_s << xls << QString();
}

void TestSheetFile::damaged_files() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Truncating matters because several rows write the same name, and the tail of a longer
    // earlier file would otherwise remain.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing flushes the bytes, so the reader sees the complete file.
    file.close();
    const Result<SheetGrid> grid = read_sheet_file(path, QString(), limits);
    if (error.isEmpty()) {
        QVERIFY2(grid.ok(), qPrintable(grid.error()));
        // The headings are enough to show that the right reader was chosen, and they are the same
        // in both workbooks.
        QCOMPARE(shown(grid.value()).first(), class_rows.first());
    } else {
        QVERIFY(!grid.ok());
        QVERIFY2(grid.error().contains(error), qPrintable(grid.error()));
    }
}

// Rows past the limit are never parsed: some way after them the markup is
// broken, which a reader going on would refuse.
void TestSheetFile::million_rows_stop_at_the_limit() {
    constexpr int rows = 1000000;
    constexpr int limit = 100001;
    QByteArray xml;
    // Forty bytes a row cover the whole text, so the buffer does not have to grow and be copied on
    // the way.
    xml.reserve(rows * 40);
    // Rows up to 120001 are well formed, which leaves a reader room to take in some input beyond
    // row 100001 before it stops.
    for (int r = 1; r <= limit + 20000; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
               "\"><v>" + QByteArray::number(r % 7) + "</v></c></row>";
    // From row 120002 on the v element is never closed, so parsing any of these rows would fail.
    for (int r = limit + 20001; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\"><c><v>1</c></row>";
    const QString path = m_dir.filePath(u"million.xlsx"_s);
    QVERIFY(sheet_packages::package(sheet_packages::worksheet(xml)).save(path));
    // Lets go of the large text before the reader needs memory of its own.
    xml.clear();
    const Result<SheetGrid> grid = read_sheet_file(path, QString(), {limit, 11});
    QVERIFY2(grid.ok(), qPrintable(grid.error()));
    QCOMPARE(int(grid.value().rows.size()), limit);
    // The caller must be able to tell a sheet that was cut off from one that ended by itself.
    QVERIFY(grid.value().beyond_rows.has_value());
    // Rows count from 0 here, so the value 100001 is the first row after the limit.
    QCOMPARE(grid.value().beyond_rows->row, limit);

    QByteArray csv;
    for (int r = 1; r <= rows; ++r)
        csv += QByteArray::number(r % 7) + ",1\n";
    // text_files expects an unclosed quote to be refused, so success here shows that the reader
    // stopped before reaching the end.
    csv += "\"never closed";
    const Result<SheetGrid> text = read_delimited_text(csv, u"million"_s, {limit, 11});
    QVERIFY2(text.ok(), qPrintable(text.error()));
    QCOMPARE(int(text.value().rows.size()), limit);
    QCOMPARE(text.value().beyond_rows->row, limit);
}

void TestSheetFile::text_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("error");
    // Inside quotes a comma and a line break are part of the cell, the CR LF unchanged, and a
    // doubled quote stands for one.
    QTest::newRow("RFC 4180 quoting")
        << QByteArray("\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\nx,y,z\r\n")
        << QStringList{u"1:a,b|say \"hi\"|two\r\nlines"_s, u"2:x|y|z"_s} << QString();
    // Two semicolons against one comma in the first line: the semicolon separates, and "b,5" stays
    // one cell.
    QTest::newRow("semicolons win")
        << QByteArray("a;b,5;c\n1;2;3\n") << QStringList{u"1:a|b,5|c"_s, u"2:1|2|3"_s} << QString();
    QTest::newRow("tabs win") << QByteArray("a\tb\tc,d\n1\t2\t3\n")
                              << QStringList{u"1:a|b|c,d"_s, u"2:1|2|3"_s} << QString();
    // Leaving out the two quoted semicolons, the one comma outside the quotes decides.
    QTest::newRow("separators in quotes do not count")
        << QByteArray("\"a;b;c\",d\n1,2\n") << QStringList{u"1:a;b;c|d"_s, u"2:1|2"_s} << QString();
    QTest::newRow("lone CR line ends")
        << QByteArray("a,b\r1,2\r") << QStringList{u"1:a|b"_s, u"2:1|2"_s} << QString();
    QTest::newRow("blank records skipped, rows kept")
        << QByteArray("a,b\n\n , \n1,2") << QStringList{u"1:a|b"_s, u"4:1|2"_s} << QString();
    // The byte order mark must not end up in the first cell.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF\xE5\xA7\x93\xE5\x90\x8D,1\n")
                                    << QStringList{u"1:姓名|1"_s} << QString();
    // The same two characters as above in GB18030; these bytes are not valid UTF-8, which is how
    // the two encodings can be told apart.
    QTest::newRow("GB18030") << QByteArray("\xD0\xD5\xC3\xFB,1\n") << QStringList{u"1:姓名|1"_s}
                             << QString();
    // Stray text behind a closing quote is joined to the cell instead of being refused or lost.
    QTest::newRow("text after a closing quote kept")
        << QByteArray("\"a\"b,c\n") << QStringList{u"1:ab|c"_s} << QString();
    // The message names row 2, where the quote opens, not the end of the file where its absence is
    // noticed.
    QTest::newRow("quote never closed")
        << QByteArray("a,b\n\"c,d\n1,2\n") << QStringList() << u"第2行的引号没有结束"_s;
    // The byte FF occurs in neither UTF-8 nor GB18030 text; the message names the row that holds
    // it.
    QTest::newRow("bytes that are no text")
        << QByteArray("a,b\n1,2\n\xFF\xFF,3\n") << QStringList() << u"第3行含有无法识别的文字"_s;
}

void TestSheetFile::text_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    // Works on bytes in memory, so neither a file nor its extension plays a part here.
    const Result<SheetGrid> grid = read_delimited_text(bytes, u"t"_s, limits);
    if (error.isEmpty()) {
        QVERIFY2(grid.ok(), qPrintable(grid.error()));
        QCOMPARE(shown(grid.value()), rows);
    } else {
        QVERIFY(!grid.ok());
        QVERIFY2(grid.error().contains(error), qPrintable(grid.error()));
    }
}

// Reading files needs no display, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheet_file.moc"
