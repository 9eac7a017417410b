// Reading a grade sheet's layout: header, identifier column, question
// columns, total column, 满分 row; every refusal names the file, the sheet,
// the cell and the reason. The same class gives the same sheet from every
// application's file.

#include "analyzer/core/sheets/grade_sheet.h"
#include "common/number_text.h"
#include "common/numeric.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace quorvel;

// Two ways lead into the reader here. The layout, refusal and full-mark tests build a grid in
// memory with grid_of() and call grade_sheet_from_grid(), so each row shows its cells; the others
// read fixture files with read_grade_sheet(), which also covers the file formats and the choice of
// a sheet. Results are compared as one line of text from summary().
class TestGradeSheet : public QObject {
    Q_OBJECT

  private slots:
    void layout_data();
    void layout();
    void refusals_data();
    void refusals();
    void full_marks_given_by_the_user_data();
    void full_marks_given_by_the_user();
    void every_application_gives_the_same_class_data();
    void every_application_gives_the_same_class();
    void a_named_sheet();
    void file_faults_name_the_file();
};

namespace {

// A sheet from rows of cell notes: "" empty, "d:…" a date, "b:1" a truth
// value, "e:…" an error, "t:…" a text, a number, or any other text.
SheetGrid grid_of(const QList<QStringList>& rows) {
    SheetGrid grid;
    grid.sheet_name = u"Sheet1"_s;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // The index counts from 0, while messages count rows from 1: index 1 is row 2, as in C2.
        GridRow row{int(r), {}};
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString& note = rows[r][c];
            GridCell cell;
            // The prefixes are tried before the number test, so t: keeps a numeric text a text, as
            // in t:1.5e1. What follows d: is not read; each such note gives the same date.
            if (note.startsWith(u"d:"_s))
                cell = GridCell{GridCell::Kind::date, 45444, {}};
            else if (note.startsWith(u"b:"_s))
                cell = GridCell{GridCell::Kind::boolean, note.mid(2).toDouble(), {}};
            else if (note.startsWith(u"e:"_s))
                cell = GridCell{GridCell::Kind::error, 0, note.mid(2)};
            else if (note.startsWith(u"t:"_s))
                cell = GridCell::of_text(note.mid(2));
            else if (counts_as_numeric(note))
                cell = GridCell::of_number(numeric_value(note));
            else
                cell = GridCell::of_text(note);
            put_cell(row, int(c), cell, 11);
        }
        // A row without a stored cell is left out. The others carry their own index, so cell names
        // in messages stay right across the gap.
        if (!row.cells.empty())
            grid.rows.push_back(row);
    }
    return grid;
}

// "ids;full marks;scores of student 1|student 2|…"
QString summary(const GradeSheet& sheet) {
    // Columns are stored by question, so each student's scores are gathered across them. Students
    // start at 1; entry 0 of a column belongs to nobody.
    QStringList students;
    for (int i = 1; i <= sheet.students; ++i) {
        QStringList scores;
        for (const std::vector<double>& column : sheet.columns)
            scores << general_text(column[std::size_t(i)]);
        students << scores.join(u',');
    }
    // The dash marks a sheet without an identifier column, which would otherwise look like one
    // with a single blank identifier. An empty middle part means the sheet gave no full marks.
    return (sheet.has_identifiers ? sheet.identifiers.join(u',') : u"-"_s) + u';' +
           sheet.full_mark_texts.join(u',') + u';' + students.join(u'|');
}

// The path is built from the source folder fixed at compile time, so the tests find the files from
// any working directory.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/") + name;
}

} // namespace

void TestGradeSheet::layout_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    // The expected result in the form of summary().
    QTest::addColumn<QString>("sheet");
    // The total column must not appear as a third question, and the 满分 row must not appear as a
    // student.
    QTest::newRow("header, 满分 row, named total")
        << QList<QStringList>{{u"姓名"_s, u"第1题"_s, u"第2题"_s, u"总分"_s},
                              {u"满分"_s, u"10"_s, u"20"_s, u"30"_s},
                              {u"张三"_s, u"8"_s, u"15"_s, u"23"_s},
                              {u"李四"_s, u"10"_s, u"20"_s, u"30"_s}}
        << u"张三,李四;10,20;8,15|10,20"_s;
    // The heading 学号 makes the numbers below it identifiers. The last column is no total, although
    // 9 + 16 = 25 fits the second student: for the first, 8 + 15 = 23 and not 27, and a total has
    // to fit every row.
    QTest::newRow("questions headed by numbers, numeric student numbers")
        << QList<QStringList>{{u"学号"_s, u"1"_s, u"2"_s, u"3"_s},
                              {u"2023001"_s, u"8"_s, u"15"_s, u"27"_s},
                              {u"2023002"_s, u"9"_s, u"16"_s, u"25"_s}}
        << u"2023001,2023002;;8,15,27|9,16,25"_s;
    QTest::newRow("no header, names tell the identifier column")
        << QList<QStringList>{{u"张三"_s, u"8"_s, u"15"_s}, {u"李四"_s, u"9.5"_s, u"16"_s}}
        << u"张三,李四;;8,15|9.5,16"_s;
    QTest::newRow("all numbers: no identifier column")
        << QList<QStringList>{{u"8"_s, u"15"_s}, {u"9"_s, u"16"_s}} << u"-;;8,15|9,16"_s;
    QTest::newRow("one question under a heading")
        << QList<QStringList>{{u"第1题"_s}, {u"7"_s}, {u"13"_s}} << u"-;;7|13"_s;
    QTest::newRow("header without identifier heading, numeric first column is a question")
        << QList<QStringList>{{u"甲"_s, u"乙"_s}, {u"8"_s, u"15"_s}} << u"-;;8,15"_s;
    // 8 + 15 + 27 = 50 and 9 + 16 + 0.5 = 25.5: the last column fits in both rows and is dropped
    // as a total.
    QTest::newRow("unnamed total found by the row sums")
        << QList<QStringList>{{u"8"_s, u"15"_s, u"27"_s, u"50"_s},
                              {u"9"_s, u"16"_s, u"0.5"_s, u"25.5"_s}}
        << u"-;;8,15,27|9,16,0.5"_s;
    // 3.0000000001 is 1e-10 away from 1 + 2, inside the tolerance. In the first row 0.1 + 0.2 is
    // not exactly 0.3 in binary, so an exact comparison would miss even that one.
    QTest::newRow("sums within 1e-9")
        << QList<QStringList>{{u"0.1"_s, u"0.2"_s, u"0.3"_s}, {u"1"_s, u"2"_s, u"3.0000000001"_s}}
        << u"-;;0.1,0.2|1,2"_s;
    // The first row fits, 8 + 15 = 23, but in the second 9 + 16 is 25 and not 24. One miss keeps
    // the column as a question.
    QTest::newRow("a last column off the sums is a question")
        << QList<QStringList>{{u"8"_s, u"15"_s, u"23"_s}, {u"9"_s, u"16"_s, u"24"_s}}
        << u"-;;8,15,23|9,16,24"_s;
    // With one question left the sum would be that score itself, so two equal columns prove
    // nothing and both stay questions.
    QTest::newRow("two columns never make a total")
        << QList<QStringList>{{u"8"_s, u"8"_s}, {u"9"_s, u"9"_s}} << u"-;;8,8|9,9"_s;
    // The texts " 8" and "1.5e1" count as 8 and 15. The blank total under its heading is not an
    // error and is not compared with 23.
    QTest::newRow("numbers saved as texts, blank total not checked")
        << QList<QStringList>{{u"姓名"_s, u"一"_s, u"二"_s, u"合计"_s},
                              {u"张三"_s, u"t: 8"_s, u"t:1.5e1"_s, u""_s}}
        << u"张三;;8,15"_s;
    // The blank identifier is kept, which is why the expected text starts with a comma. A 满分 row
    // is recognised below the students as well, and its full mark may be a text.
    QTest::newRow("满分 row below the students, blank identifier")
        << QList<QStringList>{{u""_s, u"8"_s, u"15"_s},
                              {u"李四"_s, u"9"_s, u"16"_s},
                              {u"满分"_s, u"t:10"_s, u"20"_s}}
        << u",李四;10,20;8,15|9,16"_s;
    QTest::newRow("Latin headings in any case")
        << QList<QStringList>{{u"Name"_s, u"Q1"_s, u"Q2"_s, u"TOTAL"_s},
                              {u"Ann"_s, u"1"_s, u"2"_s, u"3"_s}}
        << u"Ann;;1,2"_s;
}

void TestGradeSheet::layout() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, sheet);
    const Result<GradeSheet> read = grade_sheet_from_grid(grid_of(rows), {}, u"a.xlsx"_s);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QCOMPARE(summary(read.value()), sheet);
    QCOMPARE(read.value().questions, int(read.value().columns.size()));
    // Each column has one entry more than there are students, because they are numbered from 1.
    for (const std::vector<double>& column : read.value().columns)
        QCOMPARE(int(column.size()), read.value().students + 1);
}

void TestGradeSheet::refusals_data() {
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("error");
    const QStringList header{u"姓名"_s, u"第1题"_s, u"第2题"_s, u"总分"_s};
    // The part shared by all these messages: file name, then sheet name. The name a.xlsx only
    // appears in the text; no such file is opened.
    const QString at = u"成绩表“a.xlsx”，工作表“Sheet1”："_s;
    QTest::newRow("blank score") << QList<QStringList>{header, {u"张三"_s, u"8"_s, u""_s, u"8"_s}}
                                 << at + u"单元格C2是空的，缺少得分。"_s;
    QTest::newRow("text score") << QList<QStringList>{header, {u"张三"_s, u"8"_s, u"缺考"_s}}
                                << at + u"单元格C2的“缺考”不是数字。"_s;
    QTest::newRow("date score") << QList<QStringList>{header, {u"张三"_s, u"d:"_s, u"1"_s}}
                                << at + u"单元格B2是日期，不是得分。"_s;
    QTest::newRow("truth value score") << QList<QStringList>{header, {u"张三"_s, u"1"_s, u"b:1"_s}}
                                       << at + u"单元格C2是逻辑值（TRUE 或 FALSE），不是得分。"_s;
    QTest::newRow("error score") << QList<QStringList>{header, {u"张三"_s, u"e:#DIV/0!"_s, u"1"_s}}
                                 << at + u"单元格B2是错误值#DIV/0!，不是得分。"_s;
    // The first student fits, 8 + 15 = 23. The second has 8 + 15.5 = 23.5 against a total of 23,
    // so the message names row 3, counted with the header, and gives both numbers.
    QTest::newRow("total off the sum")
        << QList<QStringList>{header,
                              {u"张三"_s, u"8"_s, u"15"_s, u"23"_s},
                              {u"李四"_s, u"8"_s, u"15.5"_s, u"23"_s}}
        << at + u"第3行：总分为23（单元格D3），各题得分之和为23.5，两者不符。"_s;
    // The total of 99 would be wrong too, but without the blank score there is no sum to compare
    // it with, so the score must be reported first.
    QTest::newRow("scores checked before the total")
        << QList<QStringList>{header, {u"张三"_s, u"8"_s, u""_s, u"99"_s}}
        << at + u"单元格C2是空的，缺少得分。"_s;
    QTest::newRow("text total") << QList<QStringList>{header, {u"张三"_s, u"8"_s, u"1"_s, u"x"_s}}
                                << at + u"单元格D2的“x”不是数字。"_s;
    QTest::newRow("full mark not above 0")
        << QList<QStringList>{header, {u"满分"_s, u"10"_s, u"0"_s}, {u"张三"_s, u"8"_s, u"1"_s}}
        << at + u"单元格C2的满分值“0”不对。"_s;
    QTest::newRow("full mark missing")
        << QList<QStringList>{header, {u"满分"_s, u""_s, u"10"_s}, {u"张三"_s, u"8"_s, u"1"_s}}
        << at + u"单元格B2是空的，缺少满分值。"_s;
    // The total in the 满分 row is checked like a student's: 10 + 20 = 30 against 40. The student
    // has no total cell, which is allowed.
    QTest::newRow("full-mark total off")
        << QList<QStringList>{header,
                              {u"满分"_s, u"10"_s, u"20"_s, u"40"_s},
                              {u"张三"_s, u"8"_s, u"1"_s}}
        << at + u"第2行：满分合计为40（单元格D2），各题满分之和为30，两者不符。"_s;
    // The message names both rows, the second one as the fault and the first as the one that
    // already gave the full marks.
    QTest::newRow("two 满分 rows")
        << QList<QStringList>{{u"满分"_s, u"10"_s}, {u"张三"_s, u"8"_s}, {u"满分"_s, u"10"_s}}
        << at + u"第3行又是满分行，第1行已给出满分。"_s;
    QTest::newRow("header only") << QList<QStringList>{header} << at + u"表中没有学生的得分。"_s;
    // Neither a header nor a 满分 row counts as a student.
    QTest::newRow("only the 满分 row")
        << QList<QStringList>{{u"满分"_s, u"10"_s}} << at + u"表中没有学生的得分。"_s;
    QTest::newRow("identifiers only")
        << QList<QStringList>{{u"张三"_s}, {u"李四"_s}} << at + u"表中没有得分列。"_s;
    QTest::newRow("empty sheet") << QList<QStringList>{} << at + u"表是空的，没有得分。"_s;
    // The last 1 is not the sum of the nine before it, which is 9, so it is no total and all ten
    // columns are questions, one more than allowed.
    QTest::newRow("ten questions") << QList<QStringList>{{u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s,
                                                          u"1"_s, u"1"_s, u"1"_s, u"1"_s, u"1"_s}}
                                   << at + u"表中有10题，最多只能有9题。"_s;
}

void TestGradeSheet::refusals() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, error);
    const Result<GradeSheet> read = grade_sheet_from_grid(grid_of(rows), {}, u"a.xlsx"_s);
    QVERIFY(!read.ok());
    QCOMPARE(read.error(), error);
}

void TestGradeSheet::full_marks_given_by_the_user_data() {
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("outcome"); // the full marks used, or a part of the refusal
    QTest::newRow("given marks win") << QStringList{u"5"_s, u"25"_s} << u"5,25"_s;
    // The number of marks given has to match the number of questions.
    QTest::newRow("too few") << QStringList{u"5"_s} << u"给出的满分值有1个，表中有2题"_s;
    // The message counts the marks from 1, so the second one is named as 2.
    QTest::newRow("not a full mark")
        << QStringList{u"5"_s, u"2x"_s} << u"给出的第2个满分值“2x”不对"_s;
}

void TestGradeSheet::full_marks_given_by_the_user() {
    QFETCH(QStringList, given);
    QFETCH(QString, outcome);
    // The sheet's own 满分 row would be refused; the given marks replace it.
    const SheetGrid grid = grid_of({{u"满分"_s, u"10"_s, u"0"_s}, {u"张三"_s, u"8"_s, u"1"_s}});
    GradeSheetOptions options;
    options.full_mark_texts = given;
    const Result<GradeSheet> read = grade_sheet_from_grid(grid, options, u"a.csv"_s);
    // One column serves both results. If a list that should be refused is accepted, its joined
    // marks differ from the expected message and the row still fails.
    if (read.ok())
        QCOMPARE(read.value().full_mark_texts.join(u','), outcome);
    else
        QVERIFY2(read.error().contains(outcome), qPrintable(read.error()));
}

void TestGradeSheet::every_application_gives_the_same_class_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    // The file name also serves as the row name, so a failure shows which file was read.
    for (const char* name :
         {"libreoffice-class.xlsx", "libreoffice-class.xls", "libreoffice-class.csv",
          "openpyxl-class.xlsx", "class-utf8-bom.csv", "class.tsv", "class-gb18030.csv"})
        QTest::newRow(name) << QString::fromLatin1(name) << QString();
}

void TestGradeSheet::every_application_gives_the_same_class() {
    QFETCH(QString, file);
    const Result<GradeSheet> read = read_grade_sheet(fixture(file));
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // Identifiers, full marks and five students with three scores each. No total appears, as
    // summary() shows the question columns alone.
    QString expected = u"张三,李四,王五,赵六,钱七;10,20,30;"
                       u"8,15,27|10,20,30|5.5,12,18|0,7,21|9,18.5,25"_s;
    // In this file the first name itself contains a semicolon and quotes, so it also tests that a
    // quoted cell is not split at a separator.
    if (file == u"class-gb18030.csv"_s)
        expected.replace(u"张三"_s, u"张;\"三\""_s);
    QCOMPARE(summary(read.value()), expected);
    // A workbook gives its own sheet name. A text file has none, so its file name without the last
    // suffix is used: class.tsv gives class.
    QCOMPARE(read.value().sheet_name, file.endsWith(u"xls"_s) || file.endsWith(u"xlsx"_s)
                                          ? u"一班"_s
                                          : QFileInfo(file).completeBaseName());
}

void TestGradeSheet::a_named_sheet() {
    GradeSheetOptions options;
    options.sheet = u"期中"_s;
    const Result<GradeSheet> read = read_grade_sheet(fixture(u"openpyxl-class.xlsx"_s), options);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    // The numbers in front are identifiers, not scores, and the empty middle part shows that this
    // sheet has no 满分 row.
    QCOMPARE(summary(read.value()), u"2023001,2023002;;7,9|6,10"_s);
    const Result<QStringList> names = grade_sheet_names(fixture(u"openpyxl-class.xlsx"_s));
    QVERIFY(names.ok());
    QCOMPARE(names.value().size(), 4);
}

// Refusals from the file name the file; those from cells name the sheet and cell.
void TestGradeSheet::file_faults_name_the_file() {
    GradeSheetOptions options;
    options.sheet = u"合并"_s;
    const QString merged = fixture(u"openpyxl-class.xlsx"_s);
    const Result<GradeSheet> read = read_grade_sheet(merged, options);
    QVERIFY(!read.ok());
    // The whole message is compared. The path appears with the separators of the platform, so the
    // expected text converts it in the same way.
    QCOMPARE(read.error(), u"成绩表“%1”，工作表“合并”：单元格C3是空的，缺少得分。"_s.arg(
                               QDir::toNativeSeparators(merged)));
    // The same options are used again with another sheet; the workbook path stays the same.
    options.sheet = u"日期和逻辑值"_s;
    const Result<GradeSheet> dated = read_grade_sheet(merged, options);
    QVERIFY(!dated.ok());
    QVERIFY2(dated.error().endsWith(u"单元格C2是日期，不是得分。"_s), qPrintable(dated.error()));
    const Result<GradeSheet> missing = read_grade_sheet(u"/nonexistent/一班.xlsx"_s);
    QVERIFY(!missing.ok());
    // The file cannot be opened, so the message has no sheet part and goes straight from the file
    // name to the reason.
    QCOMPARE(missing.error(), u"成绩表“/nonexistent/一班.xlsx”：文件不存在。"_s);
    // A text file goes by a single sheet name, here class, so asking for any other is refused
    // instead of falling back to it.
    const Result<GradeSheet> no_sheet = read_grade_sheet(fixture(u"class.tsv"_s), {u"其他"_s, {}});
    QVERIFY(!no_sheet.ok());
    QVERIFY2(no_sheet.error().contains(u"没有工作表“其他”"_s), qPrintable(no_sheet.error()));
}

QTEST_GUILESS_MAIN(TestGradeSheet)
#include "tst_grade_sheet.moc"
