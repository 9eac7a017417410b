// The grade workbook read back from the saved file: layout, the students'
// rows, the formulas of rows 2 to 35 with their results, the fail colour,
// the sheet name, the choice of file name and the refusals.

#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/state/exam_state.h"
#include "platform/sheet/sheet_names.h"
#include "tests/analyzer/core/office/workbook_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <cmath>

using namespace quorvel;

using namespace Qt::StringLiterals;

// Writes grade workbooks into temporary folders, compares what a reader finds in the saved file,
// and for refused input checks the message and what is left on disk. exam_with builds the exam,
// and expected results of a calculation go through stored before they are compared. Positions in
// the cell map count from 0 while formulas and addresses count from 1, so {10, 8} is cell I11.
// Each test makes its own folder and depends on no other test. A failed QVERIFY or QCOMPARE
// returns from the test at once, so later steps may rely on earlier ones.
class TestGradeWorkbook : public QObject {
    Q_OBJECT

  private slots:
    void three_students();
    void hundred_students();
    void sheet_names_data();
    void sheet_names();
    void target_name_and_foreign_file();
    void refusals_data();
    void refusals();
};

namespace {

// Student k's total sits at totals[k]; index 0 is a filler. For {85, 72.5, 58} the vector becomes
// {0, 85, 72.5, 58} while student_count is 3, so the vector is one longer than the count.
ExamState exam_with(const QString& class_name, const std::vector<double>& totals) {
    ExamState exam;
    exam.class_name = class_name;
    exam.student_count = double(totals.size());
    exam.totals = {0};
    exam.totals.insert(exam.totals.end(), totals.begin(), totals.end());
    return exam;
}

// A number as the file holds it: libxlsxwriter writes 16 significant digits.
double stored(double v) {
    // A double can need 17 digits to come back unchanged, so a product such as 0.7 * 85 may differ
    // in its last bit after a trip through the file. Rounding the expected value the same way
    // keeps the exact comparison valid.
    return QString::number(v, 'g', 16).toDouble();
}

// arg puts the row into every %1, so one call completes all four conditions. They are tried from
// the top and the first true one decides: 85 fails >=90, passes >=80 and gives 良.
const QString five_levels_a1 =
    u"IF(G%1>=90,\"优\",IF(G%1>=80,\"良\",IF(G%1>=70,\"中\",IF(G%1>=60,\"及格\",\"不及格\"))))"_s;

} // namespace

void TestGradeWorkbook::three_students() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"book1.xlsx"_s);
    const Result<QString> made =
        write_grade_workbook(exam_with(u"计科1班"_s, {85, 72.5, 58}), path);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    QCOMPARE(made.value(), path);

    WorkbookReader reader;
    QVERIFY(reader.open(path));
    const QString sheet = u"计科1班成绩表"_s;
    QCOMPARE(reader.sheet_names(), QStringList{sheet});
    // The stored width carries the application's padding of about 0.71.
    const double widths[] = {4.71, 6.71, 16.71};
    for (int c = 0; c < 3; ++c)
        QVERIFY(std::abs(*reader.column_width(sheet, c) - widths[c]) < 0.01);
    // Only the first three columns carry a width of their own; the fourth must report none.
    QVERIFY(!reader.column_width(sheet, 3));

    const auto cells = reader.cells(sheet);
    QVERIFY(cells);
    const QStringList headings = {u"序号"_s,     u"卷面分"_s,   u"折算后得分（70%）"_s,
                                  u"平时成绩"_s, u"期中成绩"_s, u"实验成绩"_s,
                                  u"总成绩"_s,   u"五级成绩"_s};
    for (int c = 0; c < 8; ++c)
        QCOMPARE(cells->at({0, c}).value, SheetValue::of(headings[c]));
    QCOMPARE(cells->at({10, 8}).value,
             SheetValue::of(u"只须补上相关项成绩即可,第35行后由拖动完成。"_s));
    // The colour is alpha, red, green, blue in hex, so this note is opaque blue.
    QCOMPARE(workbook_fixture::font_colour(reader, sheet, u"I11"_s), u"FF0000FF"_s);

    const double totals[] = {85, 72.5, 58};
    for (int k = 1; k <= 3; ++k) {
        // The student number is text padded to two digits, "01" and not 1, so a numeric cell would
        // fail here.
        QCOMPARE(cells->at({k, 0}).value, SheetValue::of(u"0%1"_s.arg(k)));
        QCOMPARE(cells->at({k, 1}).value, SheetValue::of(totals[k - 1]));
        QCOMPARE(cells->at({k, 2}).value, SheetValue::of(stored(0.7 * totals[k - 1])));
    }
    // The formulas reach row 35 whatever the class size. With three students, rows 2 to 4 have
    // scores and rows 5 to 35 add up empty cells to 0. Even the best total, 85, converts to about
    // 59.5, just under the 60 needed to pass.
    for (int row = 2; row <= 35; ++row) {
        const SavedCell& g = cells->at({row - 1, 6});
        const SavedCell& h = cells->at({row - 1, 7});
        QCOMPARE(g.formula, u"C%1+D%1+E%1+F%1"_s.arg(row));
        QCOMPARE(h.formula, five_levels_a1.arg(row));
        // D to F are empty, so the final grade is the converted score, 0
        // below the class, and every row fails until the parts are filled.
        QCOMPARE(g.value, SheetValue::of(row <= 4 ? stored(0.7 * totals[row - 2]) : 0.0));
        QCOMPARE(h.value, SheetValue::of(u"不及格"_s));
    }
    // Looks for cells that should not exist. Nothing may lie below sheet row 35 (index 34), and in
    // columns D to F only the heading row may be filled, because the teacher enters those parts.
    for (const auto& [ref, cell] : *cells) {
        QVERIFY2(ref.row < 35, qPrintable(a1_name(ref)));
        QVERIFY2(ref.row == 0 || ref.column < 3 || ref.column > 5, qPrintable(a1_name(ref)));
    }

    // The fail colour is split over two parts of the file: the rule in the sheet names format 0 by
    // dxfId, and the styles part holds that format with its red font. Either one alone would leave
    // the cells uncoloured, so both are checked.
    const QByteArray xml = reader.part(reader.sheet_part_name(sheet));
    QVERIFY(xml.contains(R"(<conditionalFormatting sqref="H2:H35"><cfRule type="cellIs" dxfId="0")"
                         R"( priority="1" operator="equal"><formula>"不及格"</formula></cfRule>)"));
    QVERIFY(reader.part(u"xl/styles.xml"_s)
                .contains(R"(<dxfs count="1"><dxf><font><color rgb="FFFF0000"/></font></dxf>)"));
    QVERIFY(xml.contains(R"(<pageSetup paperSize="9")"));
}

void TestGradeWorkbook::hundred_students() {
    std::vector<double> totals;
    for (int k = 1; k <= 100; ++k)
        totals.push_back(k - 0.5);
    ExamState exam = exam_with(u"大班"_s, totals);
    // The filler at index 0 counts towards the 91 entries, so the last student with a total is
    // number 90, with 89.5. The count stays 100, and the writer must not read past the end of the
    // vector for the other ten.
    exam.totals.resize(91); // students 91 to 100 have no total yet: they count 0

    QTemporaryDir folder;
    const QString path = folder.filePath(u"book1.xlsx"_s);
    QVERIFY(write_grade_workbook(exam, path).ok());
    WorkbookReader reader;
    QVERIFY(reader.open(path));
    const auto cells = reader.cells(u"大班成绩表"_s);
    QVERIFY(cells);
    // Padding stops at two digits: 9 becomes "09" and 100 stays "100".
    QCOMPARE(cells->at({9, 0}).value, SheetValue::of(u"09"_s));
    QCOMPARE(cells->at({100, 0}).value, SheetValue::of(u"100"_s));
    QCOMPARE(cells->at({90, 1}).value, SheetValue::of(89.5));
    QCOMPARE(cells->at({100, 1}).value, SheetValue::of(0.0));
    // Index 34 is sheet row 35, the last with formulas. It belongs to student 34, whose total is
    // 34 - 0.5 = 33.5.
    QCOMPARE(cells->at({34, 6}).value, SheetValue::of(stored(0.7 * 33.5)));
    // Rows 36 on hold the scores but no formulas until the teacher drags them.
    QVERIFY(!cells->count({35, 6}) && !cells->count({35, 7}));
    // Heading plus 100 students fill indexes 0 to 100, so 101 must be empty.
    QVERIFY(!cells->count({101, 0}));
}

void TestGradeWorkbook::sheet_names_data() {
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<QString>("sheet");

    QTest::newRow("empty class") << QString() << u"成绩表"_s;
    // The slash and both brackets are not allowed in a sheet name; each turns into one underscore.
    QTest::newRow("refused characters") << u"2023/1[A]班"_s << u"2023_1_A_班成绩表"_s;
    // A sheet name may have 31 characters. The ending takes 3, so the class name is cut to 28 and
    // the ending survives whole.
    QTest::newRow("too long") << QString(40, u'甲') << QString(28, u'甲') + u"成绩表"_s;
}

void TestGradeWorkbook::sheet_names() {
    QFETCH(QString, class_name);
    QFETCH(QString, sheet);
    // The name is checked twice, as computed here and as found in the saved file below, so the
    // writer cannot use another rule than grade_sheet_name.
    QCOMPARE(grade_sheet_name(class_name), sheet);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"book1.xlsx"_s);
    const Result<QString> made = write_grade_workbook(exam_with(class_name, {60}), path);
    QVERIFY2(made.ok(), qPrintable(made.error()));
    WorkbookReader reader;
    QVERIFY(reader.open(path));
    QCOMPARE(reader.sheet_names(), QStringList{sheet});
}

void TestGradeWorkbook::target_name_and_foreign_file() {
    QTemporaryDir folder;
    const QString foreign = folder.filePath(u"book1.xlsx"_s);
    QFile file(foreign);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a workbook of an earlier run");
    file.close();

    // Writing over it is refused; the target picked instead is free.
    const Result<QString> refused = write_grade_workbook(exam_with(u"一班"_s, {70}), foreign);
    QVERIFY(!refused.ok());
    QVERIFY2(refused.error().contains(u"已存在"_s), qPrintable(refused.error()));
    // The earlier file must still be there at this point: it is what makes the choice move on from
    // book1.xlsx to the numbered name.
    const QString target = grade_workbook_target(folder.path());
    QCOMPARE(target, folder.filePath(u"book1 (2).xlsx"_s));
    QVERIFY(write_grade_workbook(exam_with(u"一班"_s, {70}), target).ok());
    // Read last, after both the refused write and the accepted one, so a change by either would
    // show.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("a workbook of an earlier run"));
}

void TestGradeWorkbook::refusals_data() {
    QTest::addColumn<int>("student_count");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("error_part");

    // A sheet has 1048576 rows and the heading takes one, so 1048575 students is the most that
    // fits and this count is one too many.
    QTest::newRow("more students than rows") << 1048576 << 60.0 << u"超过工作表"_s;
    QTest::newRow("count far beyond 16 bits") << INT_MAX << 60.0 << u"超过工作表"_s;
    QTest::newRow("negative count") << -1 << 60.0 << u"学生人数无效"_s;
    // Infinity stands for totals that are not finite; the count of 1 is valid, so only the total
    // can cause the refusal.
    QTest::newRow("total not a number") << 1 << double(INFINITY) << u"总分不是有效数字"_s;
}

void TestGradeWorkbook::refusals() {
    QFETCH(int, student_count);
    QFETCH(double, total);
    QFETCH(QString, error_part);
    ExamState exam = exam_with(u"一班"_s, {total});
    // Replaces the count of 1 set by exam_with while the vector keeps its single total. The count
    // must therefore be refused on its own, not by way of the vector's length.
    exam.student_count = student_count;
    QTemporaryDir folder;
    const Result<QString> made = write_grade_workbook(exam, folder.filePath(u"book1.xlsx"_s));
    QVERIFY(!made.ok());
    QVERIFY2(made.error().contains(error_part), qPrintable(made.error()));
    // Hidden files are listed too, so a temporary file left by a refused write would be found.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// Runs without an application object, so tests added here cannot use anything that needs
// QCoreApplication.
QTEST_APPLESS_MAIN(TestGradeWorkbook)
#include "tst_grade_workbook.moc"
