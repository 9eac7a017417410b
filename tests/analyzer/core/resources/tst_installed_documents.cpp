// The report template and the user manual as the build installs them: the
// template's paragraph and cell numbers that the report fill relies on, the
// manual's notes, and that a real office suite reads both.

#include "platform/word/pdf_conversion.h"
#include "platform/word/word_document.h"
#include "platform/zip/zip_package.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// QUORVEL_APP_DIR has to expand to a string literal, because QStringLiteral builds its text at
// compile time; a folder worked out at run time cannot be put here.
QString template_path() {
    return QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s;
}

QString manual_path() {
    return QStringLiteral(QUORVEL_APP_DIR) + u"/使用说明.docx"_s;
}

QString blanks(int count) {
    return QString(count, u' ');
}

// Returns an empty string when pdftotext does not start or does not finish within 30 seconds, so
// the callers' contains() checks fail instead of hanging. The "-" argument sends the text to
// standard output, and "-enc UTF-8" has to match the fromUtf8() below or the Chinese labels would
// not be found. The exit code is not looked at.
QString pdf_text(const QString& pdf_path) {
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf_path, u"-"_s});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

class TestInstalledDocuments : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    // Qt Test pairs the functions by name: the one ending in _data supplies the rows, and the
    // other runs once for each row.
    void template_paragraphs_data();
    void template_paragraphs();
    void template_table();
    void template_equations();
    void manual_notes();
    void packing_is_repeatable();
    void office_suite_reads_both();

  private:
    // Opened once in initTestCase() and then shared by the template tests, so a test that changed
    // it would disturb the ones after it.
    WordDocument m_template;
};

// Qt Test calls this before the other slots, and a failed check here skips them all, so none of
// them runs on a template that did not open.
void TestInstalledDocuments::initTestCase() {
    QVERIFY2(m_template.open(template_path()), qPrintable(m_template.error_string()));
}

void TestInstalledDocuments::template_paragraphs_data() {
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("text");

    QTest::newRow("2 empty") << 2 << QString();
    // The blanks count as much as the labels: 5 + 8 + 5 + 6 + 5 + 10 gives 39 characters, the
    // length template_table() asks for. It also puts the second label at offset 13 and the third
    // at 24.
    QTest::newRow("3 course line")
        << 3
        << u"课程名称："_s + blanks(8) + u"任课教师："_s + blanks(6) + u"考试时间："_s + blanks(10);
    QTest::newRow("4") << 4 << u"试题的三项质量指标，常用的计算方法如下："_s;
    QTest::newRow("7")
        << 7
        << u"其中Q是全卷的满分值，n是全卷的试题数，显然，难度与得分率之和等于1，难度高的试题，"
           "得分率就低，表示考生解答该题的困难大。"_s;
    QTest::newRow("8 leading blanks") << 8 << u"   （2）区分度  第K题的区分度Dk，计算公式为："_s;
    QTest::newRow("10")
        << 10
        << u"其中Hk,Lk为考生的高分组、低分组在第K题得分的平均值，Qk是第K题的满分值，"
           "全卷的区分度为："_s;
    QTest::newRow("12")
        << 12
        << u"其中Q是全满分值，n是全卷试题数，高分组、低分组是将成绩从高分到低分排列，"
           "高端与低端各取全班人数的25%组成，区分度是对不同考生加以区分的一个指标。"_s;
    QTest::newRow("13") << 13 << u"（3）信度  试卷信度系数a，计算公式为："_s;
    // Here 3 + 10 + 15 + 3 + 3 + 3 + 2 makes 39 characters. The class label ends at character 31
    // and the head-count label at 37, the two places checked in template_table().
    QTest::newRow("16 caption line") << 16
                                     << blanks(3) + u"附表：试题质量统计表"_s + blanks(15) +
                                            u"班级："_s + blanks(3) + u"人数："_s + blanks(2);
    QTest::newRow("17 heading cell, first line") << 17 << u"试题号"_s;
    QTest::newRow("103 row 8 label") << 103 << u"信度a"_s;
    QTest::newRow("104 row 8 column 2") << 104 << QString();
    QTest::newRow("114 last row end") << 114 << QString();
    QTest::newRow("115") << 115 << u"全班最高分："_s;
    QTest::newRow("116") << 116 << u"全班最低分："_s;
    QTest::newRow("117") << 117 << u"全  距：R="_s;
    QTest::newRow("118") << 118 << u"全班及格率："_s;
    QTest::newRow("119") << 119 << u"考分频数直方图："_s;
    QTest::newRow("120 picture place") << 120 << QString();
    QTest::newRow("121") << 121 << u"原因分析："_s;
    QTest::newRow("122 cause place") << 122 << QString();
}

void TestInstalledDocuments::template_paragraphs() {
    QFETCH(int, paragraph);
    QFETCH(QString, text);
    // Checked for each row, since one paragraph added or lost shifts the numbers of those behind
    // it.
    QCOMPARE(m_template.paragraph_count(), 122);
    QCOMPARE(m_template.paragraph_text(paragraph), text);
}

// Checks two numberings of the same table against each other: paragraphs, where each row end takes
// a number too, and cells, where it does not. Inserting a row, a cell or a line inside a cell
// moves one or both.
void TestInstalledDocuments::template_table() {
    QVERIFY(!m_template.paragraph_text(1).isEmpty());
    QCOMPARE(m_template.paragraph_text(3).size(), 39);
    QCOMPARE(m_template.paragraph_text(16).size(), 39);
    // The places the fill writes behind: characters 7, 19, 30 of the course
    // line are blanks behind their labels, 31 and 37 of the caption line end
    // "班级：" and "人数：".
    QCOMPARE(m_template.paragraph_text(3).left(7), u"课程名称：  "_s);
    QCOMPARE(m_template.paragraph_text(3).mid(13, 6), u"任课教师："_s + u' ');
    QCOMPARE(m_template.paragraph_text(3).mid(24, 6), u"考试时间："_s + u' ');
    QVERIFY(m_template.paragraph_text(16).left(31).endsWith(u"班级："_s));
    QVERIFY(m_template.paragraph_text(16).left(37).endsWith(u"人数："_s));

    // The table runs from paragraph 17 to the row end at 114.
    QVERIFY(!m_template.is_row_end(16) && m_template.paragraph_row(16).empty());
    // With paragraph 16 outside the table as well, this fixes its borders from both sides.
    QVERIFY(m_template.paragraph_row(115).empty());
    QVERIFY(m_template.is_row_end(30)); // row 1: 3 + 10 cell paragraphs, then its end
    // After row 1 a row takes 12 paragraph numbers, 11 and its end, so the ends stand at 42, 54
    // and so on up to 114: seven rows, eight with the first.
    for (int end = 42; end <= 114; end += 12)
        QVERIFY2(m_template.is_row_end(end), qPrintable(QString::number(end)));

    // Row 1 has cells 1 to 11, row 2 has the ten cells 12 to 21, and the six rows from cell 22 on
    // have 11 each: 11 + 10 + 66 = 87.
    QCOMPARE(m_template.table_cell_count(), 87);
    // The carriage returns part the three paragraphs of this one cell, which are the 3 in the
    // count of row 1 above.
    QCOMPARE(m_template.table_cell_text(1), u"试题号\r满分\r参数指标"_s);
    const QStringList column_heads{u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s,
                                   u"六"_s, u"七"_s, u"八"_s, u"九"_s, u"全 卷"_s};
    for (int column = 0; column < 10; ++column)
        QCOMPARE(m_template.table_cell_text(2 + column), column_heads.at(column));
    for (int n = 12; n <= 21; ++n)
        QVERIFY2(m_template.table_cell_text(n).isEmpty(), qPrintable(QString::number(n)));
    // Only the beginning is compared in these three label cells, because an equation stands in
    // each: they are paragraphs 43, 55 and 67 of template_equations().
    QVERIFY(m_template.table_cell_text(22).startsWith(u"得分总和"_s));
    QVERIFY(m_template.table_cell_text(33).startsWith(u"平均得分"_s));
    QVERIFY(m_template.table_cell_text(44).startsWith(u"标准差"_s));
    QCOMPARE(m_template.table_cell_text(55), u"难度Pk"_s);
    QCOMPARE(m_template.table_cell_text(66), u"区分度Dk"_s);
    QCOMPARE(m_template.table_cell_text(77), u"信度a"_s);
    // Each number is the first cell of a row, and the ten behind it must be empty: 22 is followed
    // by 23 to 32, and 33 begins the next row.
    for (int label : {22, 33, 44, 55, 66, 77})
        for (int n = label + 1; n <= label + 10; ++n)
            QVERIFY2(m_template.table_cell_text(n).isEmpty(), qPrintable(QString::number(n)));

    // Row 8 column 2 is both cell 78 and paragraph 104.
    QCOMPARE(m_template.table_cell_first_paragraph(78), 104);
    // The cell must be the direct parent of the paragraph, which proves that both numbers lead to
    // the same XML node and not just to equal text.
    QCOMPARE(m_template.table_cell_node(78), m_template.paragraph_node(104).parent());
    QCOMPARE(m_template.table_cell_first_paragraph(87), 113);
}

void TestInstalledDocuments::template_equations() {
    // Every formula is a real equation; only the template's "empty formula
    // object" in paragraph 5 has no text.
    const QList<int> with_equations{5, 6, 9, 11, 14, 15, 43, 55, 67};
    // Works in both directions: a listed paragraph without an equation fails, and so does an
    // equation in a paragraph not listed. child() sees direct children only, so an m:oMath nested
    // deeper would count as missing.
    for (int n = 1; n <= m_template.paragraph_count(); ++n) {
        const pugi::xml_node paragraph = m_template.paragraph_node(n);
        const bool has_math = paragraph.child("m:oMath");
        QVERIFY2(has_math == with_equations.contains(n), qPrintable(QString::number(n)));
    }
    // An equation's text is its characters in a row, with no sign for the fraction. The minus is
    // the mathematical one, unlike the plain hyphen in paragraph 5.
    QCOMPARE(m_template.paragraph_text(9), u"Dk=Hk−LkQk"_s);
    int equations_in_5 = 0;
    for (pugi::xml_node math : m_template.paragraph_node(5).children("m:oMath")) {
        Q_UNUSED(math);
        ++equations_in_5;
    }
    QCOMPARE(equations_in_5, 3);
    QVERIFY(
        m_template.paragraph_text(5).startsWith(u"（1）难度  第K题的难度Pk，计算公式为Pk=1-"_s));
    QVERIFY(m_template.paragraph_text(5).endsWith(
        u"是第K题得分的平均值，Qk是第K题的满分值，全卷难度的计算公式为："_s));
    QVERIFY(m_template.paragraph_text(15).endsWith(
        u"是全卷得分的方差，n是全卷试题数，信度是指考试的可靠性和可信性，一般要求a>0.5算是比较好的。"_s));
}

void TestInstalledDocuments::manual_notes() {
    WordDocument manual;
    QVERIFY2(manual.open(manual_path()), qPrintable(manual.error_string()));
    QCOMPARE(manual.paragraph_count(), 6);
    QCOMPARE(manual.paragraph_text(1), u"Quorvel使用说明"_s);
    // Paragraph 1 is the title, so note 1 stands in paragraph 2 and note 5 in paragraph 6. The
    // full stop after the number is the full-width one.
    for (int note = 1; note <= 5; ++note)
        QVERIFY2(manual.paragraph_text(note + 1).startsWith(QString::number(note) + u"．"_s),
                 qPrintable(manual.paragraph_text(note + 1)));
    // The last note names both installed files, so renaming either means changing the manual too.
    QVERIFY(manual.paragraph_text(6).contains(u"“Quorvel表.docx”"_s));
    QVERIFY(manual.paragraph_text(6).contains(u"“使用说明.docx”"_s));
}

void TestInstalledDocuments::packing_is_repeatable() {
    // Packing the installed template's parts again gives the same bytes.
    QFile file(template_path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray installed = file.readAll();
    ZipPackage package;
    QVERIFY2(package.read_data(installed), qPrintable(package.error_string()));
    QCOMPARE(package.part_names().first(), u"[Content_Types].xml"_s);
    // Equality holds only if order, compression and header fields all come out the same, so a
    // template saved again by another program will most likely fail here.
    QCOMPARE(package.zip_data(), installed);
}

void TestInstalledDocuments::office_suite_reads_both() {
    // QSKIP leaves the function at once and reports a skip instead of a failure; both tools are
    // looked for before any conversion starts.
    if (!office_suite_available())
        QSKIP("LibreOffice (soffice) is not installed: the documents cannot be converted to PDF");
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir output;
    QVERIFY(output.isValid());

    const Result<QString> report = convert_to_pdf(template_path(), output.path());
    QVERIFY2(report.ok(), qPrintable(report.error()));
    const QString report_text = pdf_text(report.value());
    // Short labels are looked for instead of whole lines, since pdftotext decides spacing and line
    // breaks from the page layout. The whole text is printed on failure.
    QVERIFY2(report_text.contains(u"全班最高分："_s), qPrintable(report_text));
    QVERIFY(report_text.contains(u"附表：试题质量统计表"_s));
    QVERIFY(report_text.contains(u"参数指标"_s));

    const Result<QString> manual = convert_to_pdf(manual_path(), output.path());
    QVERIFY2(manual.ok(), qPrintable(manual.error()));
    const QString manual_text = pdf_text(manual.value());
    QVERIFY2(manual_text.contains(u"使用说明"_s), qPrintable(manual_text));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestInstalledDocuments)
#include "tst_installed_documents.moc"
