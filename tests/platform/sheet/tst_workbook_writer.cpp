// WorkbookWriter and WorkbookReader: what is written reads back, formulas
// carry their results, saving is complete-or-nothing and never replaces a
// file; workbooks of other writers read too.

#include "platform/sheet/workbook_reader.h"
#include "platform/sheet/workbook_writer.h"
#include "platform/zip/zip_package.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Saves workbooks into temporary folders and reads them back, comparing cells, formulas, charts
// and the files left on disk. Most saving tests share sample_book, so a change to its cells or
// chart must be matched by the expected values in round_trip. The failure tests look for a part of
// the error text and also check that the folder holds nothing unexpected. Reading is tested apart
// from the writer too, on a package put together by hand.
class TestWorkbookWriter : public QObject {
    Q_OBJECT

  private slots:
    void round_trip();
    void output_is_repeatable();
    void save_failures_data();
    void save_failures();
    void never_replaces_a_file();
    void replaces_when_asked_data();
    void replaces_when_asked();
    void reads_other_writers();
    void read_failures();
};

namespace {

// A number as the file holds it: libxlsxwriter writes 16 significant digits.
double stored(double v) {
    // Expected values need the same rounding as the file. 0.7 * 85 * 2 is 118.99999999999998... as
    // a double, but 16 significant digits turn it into 119, and an exact comparison with the
    // unrounded product would fail.
    return QString::number(v, 'g', 16).toDouble();
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    // An unreadable file gives the same empty array as an empty one, so output_is_repeatable
    // checks both saves before it compares bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small sheet with every kind of cell, a condition and a chart.
WorkbookWriter sample_book() {
    WorkbookWriter book;
    const int s = book.add_sheet(u"成绩表"_s);
    book.set_column_width(s, 2, 16);
    book.write_text(s, {0, 0}, u"01"_s);
    // Text that begins with an equals sign must stay text; round_trip checks that this cell has no
    // formula.
    book.write_text(s, {0, 1}, u"=not a formula"_s, CellFormat{true, std::nullopt});
    book.write_number(s, {1, 2}, 0.7 * 85);
    // Positions are zero-based {row, column}, so {1, 3} is D2 and RC[-1] is C2, the number just
    // written. The result is stored as 119.
    book.write_r1c1_formula(s, {1, 3}, u"=RC[-1]*2"_s);
    book.write_r1c1_formula(s, {1, 4}, u"=IF(RC[-1]>=100,\"优\",\"不及格\")"_s);
    // Seen from D3, this is D2 + C2: a formula's result plus a plain number, so D2 has to be
    // worked out first.
    book.write_r1c1_formula(s, {2, 3}, u"=R[-1]C+R[-1]C[-1]"_s);
    // The range is E2:E3. The leading equals sign belongs to the call only; in the file the
    // formula is just the quoted text.
    book.add_equal_condition(s, {{1, 4}, {2, 4}}, u"=\"不及格\""_s, Qt::red);
    book.set_a4_one_page_wide(s);
    ColumnChart chart;
    chart.categories = {{0, 0}, {0, 1}};
    chart.values = {{1, 2}, {1, 3}};
    chart.anchor = {4, 0};
    // Zero is a real setting here, not the absence of one: round_trip expects rot="0" in the
    // chart's XML.
    chart.category_label_rotation = 0;
    book.add_column_chart(s, chart);
    return book;
}

} // namespace

void TestWorkbookWriter::round_trip() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"a.xlsx"_s);
    const Status saved = sample_book().save(path);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));

    WorkbookReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    QCOMPARE(reader.sheet_names(), QStringList{u"成绩表"_s});
    const auto cells = reader.cells(u"成绩表"_s);
    QVERIFY(cells);
    QCOMPARE(cells->at({0, 0}).value, SheetValue::of(u"01"_s));
    QCOMPARE(cells->at({0, 1}).value, SheetValue::of(u"=not a formula"_s));
    QVERIFY(cells->at({0, 1}).formula.isEmpty());
    QCOMPARE(cells->at({1, 2}).value, SheetValue::of(stored(0.7 * 85)));
    QCOMPARE(cells->at({1, 3}).formula, u"C2*2"_s);
    QCOMPARE(cells->at({1, 3}).value, SheetValue::of(stored(0.7 * 85 * 2)));
    QCOMPARE(cells->at({1, 4}).formula, u"IF(D2>=100,\"优\",\"不及格\")"_s);
    // D2 holds 119, which is at least 100, so the first branch is taken. The stored result shows
    // that a formula can use another formula's value.
    QCOMPARE(cells->at({1, 4}).value, SheetValue::of(u"优"_s));
    // D3 refers to a formula cell and an empty one.
    QCOMPARE(cells->at({2, 3}).formula, u"D2+C2"_s);
    QCOMPARE(cells->at({2, 3}).value, SheetValue::of(stored(0.7 * 85 * 2 + 0.7 * 85)));
    // The file's width includes cell padding: 16 characters of 7 pixels plus 5 make 117 pixels,
    // and 117 / 7 is about 16.71. Column 0 was given no width, so the reader returns nothing for
    // it.
    QVERIFY(qAbs(*reader.column_width(u"成绩表"_s, 2) - 16.71) < 0.01);
    QVERIFY(!reader.column_width(u"成绩表"_s, 0));

    // The raw XML is searched for settings that the test does not read through the reader's own
    // calls. These strings depend on attribute order, and paper size 9 is A4.
    const QByteArray sheet = reader.part(reader.sheet_part_name(u"成绩表"_s));
    QVERIFY(sheet.contains(R"(<conditionalFormatting sqref="E2:E3"><cfRule type="cellIs")"));
    QVERIFY(sheet.contains(R"(operator="equal"><formula>"不及格"</formula>)"));
    QVERIFY(sheet.contains(R"(<pageSetup paperSize="9")"));

    const std::optional<SavedChart> chart = reader.chart(u"成绩表"_s);
    QVERIFY2(chart, qPrintable(reader.error_string()));
    QCOMPARE(chart->part_name, u"xl/charts/chart1.xml"_s);
    // sample_book sets no gap width, colour, value labels or title, so the values from here on are
    // what a chart gets by default.
    QCOMPARE(chart->gap_width, 150);
    QCOMPARE(*chart->fill, QColor(0x4f, 0x81, 0xbd));
    QVERIFY(!chart->value_labels);
    QVERIFY(chart->title.isEmpty());
    // Horizontal category labels are stored, not left to the application.
    const QByteArray chart_xml = reader.part(chart->part_name);
    const qsizetype axis = chart_xml.indexOf("<c:catAx>");
    // The search starts at the category axis, so an earlier match, such as one in a title, does
    // not count. If the axis is missing, both positions are -1 and the check fails as it should.
    QVERIFY(chart_xml.indexOf(R"(<a:bodyPr rot="0" vert="horz"/>)", axis) > axis);

    // Hidden files are listed as well, so a leftover temporary file would show up beside the
    // workbook.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"a.xlsx"_s});
}

void TestWorkbookWriter::output_is_repeatable() {
    QTemporaryDir folder;
    QVERIFY(sample_book().save(folder.filePath(u"a.xlsx"_s)).ok());
    // A stamp in whole seconds is certain to change within 1100 ms; a shorter wait could let both
    // saves fall in the same second.
    QTest::qSleep(1100); // a clock-based time stamp would now differ
    QVERIFY(sample_book().save(folder.filePath(u"b.xlsx"_s)).ok());
    QCOMPARE(file_bytes(folder.filePath(u"a.xlsx"_s)), file_bytes(folder.filePath(u"b.xlsx"_s)));
}

void TestWorkbookWriter::save_failures_data() {
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<QString>("error_part");

    // A1 has no column to its left, so RC[-1] points outside the sheet.
    QTest::newRow("formula off the sheet") << u"offsheet"_s << u"超出工作表范围"_s;
    QTest::newRow("unsupported function") << u"function"_s << u"不支持函数 SUM"_s;
    QTest::newRow("formula refers to itself") << u"cycle"_s << u"引用了自身"_s;
    // B1 is empty and counts as 0, so 1/B1 is a division by zero. A formula whose result is an
    // error stops the whole save.
    QTest::newRow("error result") << u"error"_s << u"#DIV/0!"_s;
    QTest::newRow("sheet name refused") << u"name"_s << u"不能含有"_s;
    QTest::newRow("two sheets of one name") << u"twice"_s << u"重复"_s;
    QTest::newRow("no sheet") << u"none"_s << u"没有工作表"_s;
    QTest::newRow("folder missing") << u"folder"_s << u"文件夹不存在"_s;
}

void TestWorkbookWriter::save_failures() {
    QFETCH(QString, case_name);
    QFETCH(QString, error_part);
    QTemporaryDir folder;
    QString path = folder.filePath(u"a.xlsx"_s);
    WorkbookWriter book;
    // The literal 0 used below is the index of this first sheet. Only the "none" case goes without
    // it.
    if (case_name != u"none"_s)
        book.add_sheet(case_name == u"name"_s ? u"a/b"_s : u"表"_s);
    if (case_name == u"offsheet"_s)
        book.write_r1c1_formula(0, {0, 0}, u"=RC[-1]"_s);
    else if (case_name == u"function"_s)
        book.write_r1c1_formula(0, {0, 0}, u"=SUM(RC[1],RC[2])"_s);
    else if (case_name == u"cycle"_s) {
        // A1 refers to B1 before B1 is written. The loop exists only once both formulas are in
        // place, and the test expects it to be reported by save.
        book.write_r1c1_formula(0, {0, 0}, u"=RC[1]"_s);
        book.write_r1c1_formula(0, {0, 1}, u"=RC[-1]+1"_s);
    } else if (case_name == u"error"_s)
        book.write_r1c1_formula(0, {0, 0}, u"=1/RC[1]"_s);
    else if (case_name == u"twice"_s)
        book.add_sheet(u"表"_s);
    else if (case_name == u"folder"_s)
        path = folder.filePath(u"no/such/a.xlsx"_s);

    const Status saved = book.save(path);
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().contains(error_part), qPrintable(saved.error()));
    // Nothing is left behind, not even a temporary file.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

void TestWorkbookWriter::never_replaces_a_file() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"book1.xlsx"_s);
    QFile other(path);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("the teacher's own file");
    other.close();

    // Without a target argument, save refuses a path that is taken. The byte comparison below also
    // shows that the old file was not emptied before the refusal.
    const Status saved = sample_book().save(path);
    QVERIFY(!saved.ok());
    QVERIFY2(saved.error().contains(u"已存在"_s), qPrintable(saved.error()));
    QCOMPARE(file_bytes(path), QByteArray("the teacher's own file"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"book1.xlsx"_s});
}

void TestWorkbookWriter::replaces_when_asked_data() {
    QTest::addColumn<QString>("at_target");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no file") << u"nothing"_s << true;
    QTest::newRow("an older file") << u"file"_s << true;
    QTest::newRow("a link to another file") << u"link"_s << true;
    QTest::newRow("a folder") << u"folder"_s << false;
}

// Asked to replace, the save takes the place of a file or of the link
// itself, never writes through the link, and leaves a folder alone.
void TestWorkbookWriter::replaces_when_asked() {
    QFETCH(QString, at_target);
    QFETCH(bool, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"book1.xlsx"_s);
    const QString other = folder.filePath(u"other.txt"_s);
    QFile other_file(other);
    QVERIFY(other_file.open(QIODevice::WriteOnly));
    other_file.write("the teacher's own file");
    other_file.close();
    // A copy leaves other.txt as a separate file, while the link makes it reachable through path.
    // That is why other.txt is compared after the save in each case.
    if (at_target == u"file"_s)
        QVERIFY(QFile::copy(other, path));
    else if (at_target == u"link"_s)
        QVERIFY(QFile::link(other, path));
    else if (at_target == u"folder"_s)
        QVERIFY(QDir(folder.path()).mkdir(u"book1.xlsx"_s));

    // The replace target must be asked for explicitly; never_replaces_a_file covers the default.
    const Status status = sample_book().save(path, PendingFile::Target::replace);
    QCOMPARE(status.ok(), saved);
    QCOMPARE(file_bytes(other), QByteArray("the teacher's own file"));
    // Folders are included so that the refused case still lists book1.xlsx, and a stray temporary
    // entry would fail the comparison. The expected order is by name.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"book1.xlsx"_s, u"other.txt"_s}));
    if (saved) {
        // The link itself must have given way to a regular file. A save through the link would
        // leave it in place and overwrite other.txt.
        QVERIFY(!QFileInfo(path).isSymLink());
        WorkbookReader reader;
        QVERIFY(reader.open(path));
    } else {
        QVERIFY(QFileInfo(path).isDir());
        QVERIFY2(status.error().contains(u"文件夹"_s), qPrintable(status.error()));
    }
}

void TestWorkbookWriter::reads_other_writers() {
    // Another application's choices: an absolute relationship target, no
    // shared-string part name of ours, inline and rich texts, cells without
    // positions, a theme colour for the series, data labels switched off.
    ZipPackage package;
    package.set_part(u"[Content_Types].xml"_s, "<Types/>");
    package.set_part(u"xl/workbook.xml"_s,
                     R"(<x:workbook xmlns:x="s" xmlns:r="r"><x:sheets>)"
                     R"(<x:sheet name="直方图" sheetId="1" r:id="rId7"/></x:sheets></x:workbook>)");
    package.set_part(
        u"xl/_rels/workbook.xml.rels"_s,
        R"(<Relationships><Relationship Id="rId7" Type="x/worksheet" Target="/xl/ws/data.xml"/>)"
        R"(<Relationship Id="rId8" Type="x/sharedStrings" Target="strings.xml"/>)"
        R"(<Relationship Id="rId9" Type="x/theme" Target="theme/t.xml"/></Relationships>)");
    package.set_part(u"xl/strings.xml"_s,
                     R"(<sst><si><r><t>分数</t></r><r><t>段</t></r><rPh><t>ふん</t></rPh></si>)"
                     R"(<si><t>90-100</t></si></sst>)");
    package.set_part(u"xl/ws/data.xml"_s,
                     R"(<worksheet><sheetData><row><c t="s"><v>0</v></c><c t="inlineStr">)"
                     R"(<is><t>0-9</t></is></c><c r="K1" t="s"><v>1</v></c></row>)"
                     R"(<row r="2"><c r="B2"><v>4</v></c><c t="b"><v>1</v></c><c t="e">)"
                     R"(<v>#N/A</v></c><c t="s"><v>99</v></c></row></sheetData></worksheet>)");
    package.set_part(u"xl/ws/_rels/data.xml.rels"_s,
                     R"(<Relationships><Relationship Id="a" Type="x/drawing" )"
                     R"(Target="../drawings/d.xml"/></Relationships>)");
    package.set_part(u"xl/drawings/_rels/d.xml.rels"_s,
                     R"(<Relationships><Relationship Id="b" Type="x/chart" )"
                     R"(Target="../charts/c.xml"/></Relationships>)");
    package.set_part(u"xl/theme/t.xml"_s, R"(<a:theme xmlns:a="d"><a:themeElements><a:clrScheme>)"
                                          R"(<a:accent2><a:srgbClr val="C0504D"/></a:accent2>)"
                                          R"(</a:clrScheme></a:themeElements></a:theme>)");
    package.set_part(
        u"xl/charts/c.xml"_s,
        R"(<cs:chartSpace xmlns:cs="c" xmlns:d="d"><cs:chart><cs:title><cs:tx><cs:rich>)"
        R"(<d:p><d:r><d:t>成绩</d:t></d:r></d:p><d:p><d:r><d:t>分布</d:t></d:r></d:p>)"
        R"(</cs:rich></cs:tx></cs:title><cs:plotArea><cs:barChart><cs:ser><cs:spPr>)"
        R"(<d:solidFill><d:schemeClr val="accent2"/></d:solidFill></cs:spPr><cs:dLbls>)"
        R"(<cs:delete val="1"/></cs:dLbls></cs:ser><cs:dLbls><cs:showVal/></cs:dLbls>)"
        R"(<cs:gapWidth val="80"/></cs:barChart></cs:plotArea></cs:chart></cs:chartSpace>)");
    QTemporaryDir folder;
    const QString path = folder.filePath(u"other.xlsx"_s);
    QVERIFY(package.save(path));

    WorkbookReader reader;
    // Element prefixes differ between the parts and the namespace names are made up, so the reader
    // has to recognise elements without the usual prefixes or namespace addresses.
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    const auto cells = reader.cells(u"直方图"_s);
    QVERIFY2(cells, qPrintable(reader.error_string()));
    // The runs of a rich text are joined, 分数 + 段, and the phonetic reading in rPh is left out.
    // Neither the row nor this cell gives a position, so counting starts at A1.
    QCOMPARE(cells->at({0, 0}).value, SheetValue::of(u"分数段"_s));
    QCOMPARE(cells->at({0, 1}).value, SheetValue::of(u"0-9"_s));
    // An explicit position moves the column on: K1 is column 10, although only two cells come
    // before it. In the next row, B2 does the same and the cells after it continue at C2.
    QCOMPARE(cells->at({0, 10}).value, SheetValue::of(u"90-100"_s));
    QCOMPARE(cells->at({1, 1}).value, SheetValue::of(4.0));
    QCOMPARE(cells->at({1, 2}).value, SheetValue::of_bool(true));
    QCOMPARE(cells->at({1, 3}).value, SheetValue::error(u"#N/A"_s));
    // The table holds two strings and the cell asks for number 99. That gives an empty value for
    // this cell, and the rest of the sheet is still read.
    QCOMPARE(cells->at({1, 4}).value, SheetValue{}); // shared string out of range

    // The chart is found through relationships: sheet to drawing, then drawing to chart. The
    // package has no drawing part, only its relationships, so the lookup must not need the
    // drawing's content.
    const std::optional<SavedChart> chart = reader.chart(u"直方图"_s);
    QVERIFY2(chart, qPrintable(reader.error_string()));
    // Each paragraph of the title becomes a line of its own.
    QCOMPARE(chart->title, u"成绩\n分布"_s);
    // The series names accent2 instead of a colour, so the value comes from the theme part,
    // C0504D.
    QCOMPARE(*chart->fill, QColor(0xc0, 0x50, 0x4d));
    QCOMPARE(chart->gap_width, 80);
    // The chart group asks for labels, as showVal without a value means true, but the series
    // deletes its own. The series setting wins.
    QVERIFY(!chart->value_labels);
}

void TestWorkbookWriter::read_failures() {
    QTemporaryDir folder;
    // One reader serves all the steps, so a failed open must not stop a later one from succeeding.
    WorkbookReader reader;
    QVERIFY(!reader.open(folder.filePath(u"missing.xlsx"_s)));
    QVERIFY(!reader.error_string().isEmpty());

    const QString junk = folder.filePath(u"junk.xlsx"_s);
    QFile file(junk);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text starts with the two letters of a zip signature, so a look at those alone would not
    // be enough to refuse it.
    file.write("PK not really a zip");
    file.close();
    QVERIFY(!reader.open(junk));
    QVERIFY(reader.error_string().contains(u"无法读取工作簿"_s));

    // A workbook without a chart, and a sheet that does not exist.
    WorkbookWriter book;
    book.write_text(book.add_sheet(u"表"_s), {0, 0}, u"x"_s);
    const QString plain = folder.filePath(u"plain.xlsx"_s);
    QVERIFY(book.save(plain).ok());
    QVERIFY(reader.open(plain));
    // A missing chart is reported as an empty result with the reason in error_string, although the
    // workbook itself opened well.
    QVERIFY(!reader.chart(u"表"_s));
    QVERIFY(reader.error_string().contains(u"没有图表"_s));
    QVERIFY(!reader.cells(u"直方图"_s));
    // The message has to contain the requested sheet name, which tells this failure from the chart
    // error just before it.
    QVERIFY(reader.error_string().contains(u"直方图"_s));
}

// This main creates no application object, so tests added here cannot count on one.
QTEST_APPLESS_MAIN(TestWorkbookWriter)
#include "tst_workbook_writer.moc"
