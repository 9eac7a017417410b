// The report's pages as LibreOffice lays them out, through the program's own
// conversion and through a plain `soffice --convert-to pdf` with a fresh
// profile: the formulas are there, the named fonts get installed faces, and no
// number of the statistics table wraps inside its cell.

#include "analyzer/core/office/report_document.h"
#include "platform/word/pdf_conversion.h"
#include "tests/analyzer/core/office/report_fixture.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

namespace {

QString run_tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The widest texts each grid row can show, in every column: a sum of
// 1807.0, a standard deviation of 19.283, a negative discrimination, and a
// seven-character sum in the narrowest column (八).
ReportTexts widest_texts() {
    ReportTexts texts = report_texts(report_fixture::five_question_exam());
    for (int row = 1; row <= 10; ++row) {
        texts.grid[row][1] = u"1807.0"_s;
        texts.grid[row][2] = u"40.16"_s;
        texts.grid[row][3] = u"19.283"_s;
        texts.grid[row][4] = u"0.875"_s;
        texts.grid[row][5] = u"-0.125"_s;
        texts.grid[row][6] = u"15"_s;
    }
    texts.grid[8][1] = u"10234.5"_s;
    texts.grid[10][1] = u"12345.5"_s;
    texts.grid[10][6] = u"100"_s;
    return texts;
}

// Converts the saved report the way a user would on the command line.
QString plain_soffice_pdf(const QString& docx, const QString& folder) {
    QTemporaryDir profile;
    const QString office = QStandardPaths::findExecutable(u"soffice"_s);
    run_tool(office, {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(),
                      u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, folder, docx});
    const QString pdf = QDir(folder).filePath(QFileInfo(docx).completeBaseName() + u".pdf"_s);
    return QFileInfo::exists(pdf) ? pdf : QString();
}

} // namespace

class TestReportPdfPages : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void pages_data();
    void pages();

  private:
    QTemporaryDir m_folder;
    QString m_program_pdf;
    QString m_plain_pdf;
};

void TestReportPdfPages::initTestCase() {
    if (!office_suite_available())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString picture = m_folder.filePath(u"频数分布.bmp"_s);
    QVERIFY(report_fixture::write_histogram_bmp(picture));
    ReportBuild build = make_report(
        {QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s, picture, widest_texts()});
    QVERIFY2(build.ok(), qPrintable(build.error()));
    // the full report, not the preview: row 8 merged as when it is saved
    m_program_pdf = build.value()->save_temporary_pdf();
    QVERIFY2(!m_program_pdf.isEmpty(), qPrintable(build.value()->error_string()));
    QVERIFY(QFile::copy(m_program_pdf, m_folder.filePath(u"program.pdf"_s)));
    m_program_pdf = m_folder.filePath(u"program.pdf"_s);

    const QString docx = m_folder.filePath(u"高等数学Quorvel.docx"_s);
    QVERIFY(build.value()->save(docx));
    m_plain_pdf = plain_soffice_pdf(docx, m_folder.path());
    QVERIFY(!m_plain_pdf.isEmpty());
}

void TestReportPdfPages::pages_data() {
    QTest::addColumn<bool>("plain");
    QTest::newRow("the program's conversion") << false;
    QTest::newRow("plain soffice, fresh profile") << true;
}

void TestReportPdfPages::pages() {
    QFETCH(bool, plain);
    const QString pdf = plain ? m_plain_pdf : m_program_pdf;

    // Formulas: without LibreOffice Math they vanish and leave "P=Pk", "a=(1-)".
    const QString text = run_tool(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s});
    QString packed = text;
    packed.remove(QRegularExpression(u"\\s+"_s));
    QVERIFY2(text.contains(u"∑"_s), qPrintable(text));
    QVERIFY2(text.contains(u"−"_s), qPrintable(text)); // the minus of Hk − Lk and n − 1
    for (const QString& lost : {u"P=Pk"_s, u"D=Dk"_s, u"a=(1-)"_s, u"其中是第K题"_s})
        QVERIFY2(!packed.contains(lost), qPrintable(lost + u"\n"_s + text));

    // Fonts: 宋体, 黑体 and Times New Roman drawn with the faces that stand in
    // for them, never with a wider fallback.
    const QString fonts = run_tool(u"pdffonts"_s, {pdf});
    for (const QString& face : {u"LiberationSerif"_s, u"NotoSerifCJK"_s, u"NotoSansCJK"_s})
        QVERIFY2(fonts.contains(face), qPrintable(fonts));
    QVERIFY2(!fonts.contains(u"DejaVu"_s), qPrintable(fonts));

    // Every value whole: a wrapped "1807.0" reads "1807." on one line and "0"
    // on the next.
    const QStringList words =
        run_tool(u"pdftotext"_s, {u"-layout"_s, u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s})
            .split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
    const QList<std::pair<QString, int>> values{
        {u"1807.0"_s, 8}, {u"10234.5"_s, 1}, {u"12345.5"_s, 1}, {u"40.16"_s, 10}, {u"19.283"_s, 10},
        {u"0.875"_s, 10}, {u"-0.125"_s, 10}, {u"15"_s, 9},      {u"0.812"_s, 1}};
    for (const auto& [value, count] : values)
        QVERIFY2(
            words.count(value) == count,
            qPrintable(
                u"%1 found %2 times, not %3\n"_s.arg(value).arg(words.count(value)).arg(count) +
                words.join(u' ')));
}

QTEST_GUILESS_MAIN(TestReportPdfPages)
#include "tst_report_pdf_pages.moc"
