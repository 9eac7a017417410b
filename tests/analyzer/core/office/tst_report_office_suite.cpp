// A filled report as LibreOffice reads it: the PDF it makes holds the values.

#include "analyzer/core/office/report_document.h"
#include "platform/word/pdf_conversion.h"
#include "tests/analyzer/core/office/report_fixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

// Makes one report from a fixture exam, has LibreOffice turn it into a PDF and searches the text
// of that PDF for the values. The single test runs as a chain: a picture and the texts go into
// make_report, the finished build writes a temporary PDF, and pdftotext prints it to standard
// output. Each link is checked before the next uses its result, so a failure shows the stage that
// broke.
class TestReportOfficeSuite : public QObject {
    Q_OBJECT

  private slots:
    void pdf_holds_the_values();
};

void TestReportOfficeSuite::pdf_holds_the_values() {
    if (!office_suite_available())
        QSKIP("LibreOffice (soffice) is not installed");
    QTemporaryDir folder;
    const QString picture = folder.filePath(u"频数分布.bmp"_s);
    QVERIFY(report_fixture::write_histogram_bmp(picture));
    ReportTexts texts = report_texts(report_fixture::five_question_exam());
    // The line break splits this text in two, and each half is looked for on its own below.
    texts.cause_text = u"第一，审题不清；\r\n第二，计算失误。"_s;
    ReportBuild build =
        make_report({QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s, picture, texts});
    QVERIFY2(build.ok(), qPrintable(build.error()));

    // An empty path means the conversion failed; the reason is then in error_string().
    const QString pdf = build.value()->save_temporary_pdf();
    QVERIFY2(!pdf.isEmpty(), qPrintable(build.value()->error_string()));
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    // This is also false when pdftotext cannot be started, so without that tool the test fails and
    // is not skipped.
    QVERIFY(pdftotext.waitForFinished(30000));
    // pdftotext lays blanks out by position (and puts some between Chinese and
    // digits), so the texts are compared without any; the blanks themselves are
    // checked in the document.
    auto without_blanks = [](QString text) { return text.remove(QRegularExpression(u"\\s+"_s)); };
    const QString text = without_blanks(QString::fromUtf8(pdftotext.readAllStandardOutput()));

    const QStringList expected{u"课程名称：  高等数学"_s,
                               u"任课教师： 王老师"_s,
                               u"考试时间： 2026年6月"_s,
                               u"班级：数学一班"_s,
                               u"人数： 45"_s,
                               u"0.812"_s,
                               u"全班最高分：98"_s,
                               u"R=56.5"_s,
                               u"全班及格率：86.67%"_s,
                               u"720.5"_s,
                               u"100"_s,
                               u"0.250"_s,
                               u"第一，审题不清；"_s,
                               u"第二，计算失误。"_s};
    // Both sides lose their blanks: "人数： 45" is searched for as "人数：45".
    for (const QString& piece : expected)
        QVERIFY2(text.contains(without_blanks(piece)), qPrintable(piece + u"\n"_s + text));
}

QTEST_GUILESS_MAIN(TestReportOfficeSuite)
#include "tst_report_office_suite.moc"
