// A real office suite reads both workbooks: LibreOffice turns them into PDF
// and the PDF text shows the cached values.

#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/state/exam_state.h"
#include "platform/word/pdf_conversion.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

// Writes a grade workbook or a chart workbook from one small exam, converts it to PDF and looks
// for the expected texts in the result. initTestCase skips the whole class unless both LibreOffice
// and pdftotext are present. After that converts runs once per row of converts_data, and the row's
// flag picks the writer and the extra checks.
class TestWorkbooksOffice : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void converts_data();
    void converts();
};

namespace {

// The text of every page of a PDF; empty when pdftotext fails.
QString pdf_text(const QString& pdf) {
    QProcess process;
    process.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    // A tool that fails to start, runs over 60 seconds or reports an error gives an empty text,
    // which then fails the first search in converts.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int page_count(const QString& text) {
    // pdftotext ends each page with a form feed, so one page gives a count of 1.
    return int(text.count(u'\f'));
}

} // namespace

void TestWorkbooksOffice::initTestCase() {
    if (!office_suite_available())
        QSKIP("LibreOffice (soffice) is not installed");
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
}

void TestWorkbooksOffice::converts_data() {
    QTest::addColumn<bool>("grade");
    QTest::addColumn<QStringList>("expected");

    // The numbers 59.5, 50.75 and 40.6 are 0.7 times the totals 85, 72.5 and 58 set in converts.
    QTest::newRow("grade workbook")
        << true << QStringList{u"序号"_s,  u"01"_s,   u"03"_s,     u"59.5"_s,
                               u"50.75"_s, u"40.6"_s, u"不及格"_s, u"只须补上相关项成绩即可"_s};
    QTest::newRow("chart workbook")
        << false << QStringList{u"分数段"_s, u"人"_s, u"0-9"_s, u"90-100"_s, u"17"_s, u"23"_s};
}

void TestWorkbooksOffice::converts() {
    QFETCH(bool, grade);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    ExamState exam;
    exam.class_name = u"计科1班"_s;
    exam.student_count = 3;
    // Slot 0 is a filler: the three students' totals sit at 1 to 3.
    exam.totals = {0, 85, 72.5, 58};
    // These counts are independent of the three totals; 17 and 23 are the ones the chart row looks
    // for.
    exam.band_counts = {0, 0, 0, 0, 0, 0, 3, 17, 23, 5, 1};
    const QString book = folder.filePath(grade ? u"book1.xlsx"_s : u"book2.xlsx"_s);
    if (grade)
        QVERIFY(write_grade_workbook(exam, book).ok());
    else
        QVERIFY(write_chart_workbook(exam, book, folder.filePath(u"p.bmp"_s)).ok);

    const Result<QString> pdf = convert_to_pdf(book, folder.path());
    QVERIFY2(pdf.ok(), qPrintable(pdf.error()));
    const QString text = pdf_text(pdf.value());
    for (const QString& part : expected)
        QVERIFY2(text.contains(part), qPrintable(part + u" missing in:\n"_s + text));
    if (grade) {
        QCOMPARE(page_count(text), 1); // A4 holds the sheet on one page
        // 0.7 has no exact binary form, so 85 × 0.7 can land just below 59.5; cut instead of
        // rounded, it would show as 59.49.
        QVERIFY(!text.contains(u"59.49"_s));
    }
}

QTEST_MAIN(TestWorkbooksOffice)
#include "tst_workbooks_office.moc"
