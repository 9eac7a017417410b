// The analysis report made from the installed template: where each value lands,
// the merged reliability row and its undo, the cause analysis, the picture,
// repeatable output, the progress shares and the failures.

#include "analyzer/core/office/report_document.h"
#include "platform/word/word_document.h"
#include "tests/analyzer/core/office/report_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>
#include <string_view>

using namespace quorvel;

using namespace Qt::StringLiterals;

namespace {

// Makes the analysis report from the installed template and checks the saved and reopened
// document, the build still in memory, or the error. report_texts turns the exam into texts,
// inputs() joins them with the template and picture paths, make_report returns a build with a
// document or an error, and the build's save writes it out. Paragraphs and table cells are
// numbered from 1. Merging the reliability row removes nine of each, so every number below that
// row is nine lower than in the template. Qt Test calls initTestCase first, and the other tests
// rely on the picture and exam it prepares.
QString template_path() {
    return QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s;
}

// Runs of blanks are part of the expected lines, so they are given by count, where a wrong number
// is easier to see than in a literal.
QString blanks(int count) {
    return QString(count, u' ');
}

// An unreadable file gives the same empty result as an empty one; a test comparing two files must
// make sure that one of them has content.
QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed by the destructor on return, so the bytes are on hand for whoever opens the
// path next.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Raw format adds no indentation, so two nodes give equal text only if their markup agrees. An
// empty node gives an empty string, which lets a missing node be compared with a present one.
QString node_xml(pugi::xml_node node) {
    std::ostringstream out;
    node.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

// The cell number of grid row j (question j, 10 the paper), grid column i (1-5).
int indicator_cell(int i, int j) {
    // Each row has eleven cells, a label and ten values, and the first value of row 3 is cell 23.
    // Question 2 in the second indicator row is 23 + 11 + 1 = 35; the paper in the fifth is 23 +
    // 44 + 9 = 76, directly before the label of row 8 at 77.
    return 23 + 11 * (i - 1) + (j - 1);
}

} // namespace

// The tests share one temporary folder, picture and exam. They leave the exam as it was set up and
// change only their own copy of the inputs, so the order of the tests does not matter; a new test
// should pick file names that no other test expects to be absent.
class TestReportDocument : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void report_texts_forms();
    void filled_report();
    void preview_undoes_the_merge();
    void cause_text_data();
    void cause_text();
    void line_fields_stay_on_their_line();
    void without_picture();
    void picture_at_its_own_size_data();
    void picture_at_its_own_size();
    void same_inputs_same_bytes();
    void failures_data();
    void failures();
    void unwritable_target();
    void find_template_data();
    void find_template();

  private:
    ReportInputs inputs() const;
    // Makes the report, saves it and opens the saved file.
    bool make_and_reopen(const ReportInputs& in, WordDocument& saved, const QString& name);

    QTemporaryDir m_folder;
    QString m_picture;
    ExamState m_exam;
};

ReportInputs TestReportDocument::inputs() const {
    // Filled by position: template, picture, texts. Tests call this for a full valid set and then
    // alter the one field they are about.
    return {template_path(), m_picture, report_texts(m_exam)};
}

bool TestReportDocument::make_and_reopen(const ReportInputs& in, WordDocument& saved,
                                         const QString& name) {
    // Problems are returned as false, because QVERIFY leaves a function without a value and cannot
    // be used in one that returns bool. Callers wrap the call in QVERIFY so that a failure ends
    // their test.
    ReportBuild build = make_report(in);
    if (!build.ok()) {
        qWarning() << build.error();
        return false;
    }
    const QString path = m_folder.filePath(name);
    // The document is opened from disk only if the save succeeded, so an older file of the same
    // name is never taken for the new report.
    return build.value()->save(path) && saved.open(path);
}

// A failure here makes Qt Test skip all the tests, so a missing template is reported once with its
// path instead of as a failure in each of them.
void TestReportDocument::initTestCase() {
    QVERIFY(m_folder.isValid());
    QVERIFY2(QFile::exists(template_path()), qPrintable(template_path()));
    m_picture = m_folder.filePath(u"频数分布.bmp"_s);
    QVERIFY(report_fixture::write_histogram_bmp(m_picture));
    m_exam = report_fixture::five_question_exam();
}

void TestReportDocument::report_texts_forms() {
    const ReportTexts texts = report_texts(m_exam);
    // The count carries a leading blank, which shows up again in the 人数 line of the filled report.
    QCOMPARE(texts.student_count, u" 45"_s);
    QCOMPARE(texts.reliability, u"0.812"_s);
    QCOMPARE(texts.max_total, u"98"_s);
    QCOMPARE(texts.min_total, u"41.5"_s);
    // The range is the highest total less the lowest: 98 - 41.5 = 56.5.
    QCOMPARE(texts.score_range, u"56.5"_s);
    QCOMPARE(texts.pass_rate, u"86.67%"_s);

    // Figures that were never computed give empty texts, not "0", so the report has a gap where a
    // value is unknown. The student count is the exception and is written as 0.
    ExamState unset;
    const ReportTexts empty = report_texts(unset);
    QCOMPARE(empty.reliability, QString());
    QCOMPARE(empty.max_total, QString());
    QCOMPARE(empty.student_count, u" 0"_s);
}

void TestReportDocument::filled_report() {
    // Taken before the build and compared near the end, to show that making and saving a report
    // leaves the installed template unchanged.
    const QByteArray template_before = file_bytes(template_path());
    std::vector<double> shares;
    ReportBuild build = make_report(inputs(), [&](double share) { shares.push_back(share); });
    QVERIFY2(build.ok(), qPrintable(build.error()));
    const QString path = m_folder.filePath(u"filled.docx"_s);
    QVERIFY2(build.value()->save(path), qPrintable(build.value()->error_string()));
    WordDocument report;
    QVERIFY2(report.open(path), qPrintable(report.error_string()));

    QCOMPARE(report.paragraph_text(3), u"课程名称："_s + blanks(2) + u"高等数学"_s + blanks(6) +
                                           u"任课教师："_s + blanks(1) + u"王老师"_s + blanks(5) +
                                           u"考试时间："_s + blanks(1) + u"2026年6月"_s +
                                           blanks(9));
    QCOMPARE(report.paragraph_text(16), blanks(3) + u"附表：试题质量统计表"_s + blanks(15) +
                                            u"班级：数学一班"_s + blanks(3) + u"人数： 45"_s +
                                            blanks(2));

    // Row 8 is one cell over the ten value columns (9 cells and paragraphs fewer).
    QCOMPARE(report.table_cell_count(), 78);
    // The label keeps its number because the merge affects only the cells after it; the merged
    // cell takes number 78, the first of the ten it replaces.
    QCOMPARE(report.table_cell_text(77), u"信度a"_s);
    QCOMPARE(report.table_cell_text(78), u"0.812"_s);
    const pugi::xml_node merged = report.table_cell_node(78).child("w:tcPr");
    QCOMPARE(merged.child("w:gridSpan").attribute("w:val").as_int(), 10);
    QCOMPARE(merged.child("w:tcW").attribute("w:w").as_int(), 7627);
    // The file format fixes the order of a cell's properties, with the width before the span. The
    // test looks at the direct neighbour, so a span put in front or further down fails.
    QCOMPARE(QString::fromUtf8(merged.child("w:tcW").next_sibling().name()), u"w:gridSpan"_s);
    QCOMPARE(report.paragraph_count(), 122 - 9);

    // Below the table, paragraph numbers 9 lower than in the template.
    QCOMPARE(report.paragraph_text(115 - 9), u"全班最高分：98"_s);
    QCOMPARE(report.paragraph_text(116 - 9), u"全班最低分：41.5"_s);
    QCOMPARE(report.paragraph_text(117 - 9), u"全  距：R=56.5"_s);
    QCOMPARE(report.paragraph_text(118 - 9), u"全班及格率：86.67%"_s);

    // The table: the full marks in row 2, the indicators in rows 3 to 7; the
    // columns of questions 6 to 9 stay empty.
    const GridTexts grid = indicator_grid_texts(m_exam);
    // Question j's full mark is in cell 11 + j, so question 1 is cell 12, question 4 is cell 15
    // and the paper, j = 10, is cell 21.
    QCOMPARE(report.table_cell_text(12), u"20"_s);
    QCOMPARE(report.table_cell_text(15), u"15"_s);
    QCOMPARE(report.table_cell_text(21), u"100"_s);
    QCOMPARE(report.table_cell_text(indicator_cell(1, 1)), u"720.5"_s);
    QCOMPARE(report.table_cell_text(indicator_cell(4, 10)), u"0.250"_s);
    // Compares the whole grid with indicator_grid_texts, whose first index is the column j and
    // second the indicator, with the full mark at 6. The literal values above guard against both
    // sides being wrong in the same way. With five questions, columns 6 to 9 must be empty while
    // column 10, the paper, is filled.
    for (int j = 1; j <= 10; ++j) {
        QCOMPARE(report.table_cell_text(11 + j), grid[size_t(j)][6]);
        for (int i = 1; i <= 5; ++i) {
            QCOMPARE(report.table_cell_text(indicator_cell(i, j)), grid[size_t(j)][size_t(i)]);
            QCOMPARE(report.table_cell_text(indicator_cell(i, j)).isEmpty(), j >= 6 && j <= 9);
        }
    }
    QCOMPARE(report.table_cell_text(22).left(4), u"得分总和"_s); // labels untouched

    // The picture in the empty paragraph below "考分频数直方图：".
    QCOMPARE(report.paragraph_text(119 - 9), u"考分频数直方图："_s);
    // A picture needs three things that fit together: the drawing in the paragraph, the image part
    // in the package, and the relationship that links an id to that part. Word cannot show it if
    // one is missing.
    QVERIFY(report.paragraph_node(120 - 9).child("w:r").child("w:drawing"));
    QVERIFY(report.package().contains(u"word/media/image1.png"_s));
    QVERIFY(report.package()
                .part(u"word/_rels/document.xml.rels"_s)
                .contains("Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                          "2006/relationships/image\" Target=\"media/image1.png\""));

    QCOMPARE(file_bytes(template_path()), template_before);

    // The expected progress has 18 steps: two at the start, one for each full-mark cell 12 to 21,
    // one for each of the five indicator rows, and the end. The cells run from 0.7 / 3 = 0.233 to
    // 1.6 / 3 = 0.533 and the rows from 0.61 to 0.93, so the share keeps rising.
    std::vector<double> expected{0.05, 0.2};
    for (int c = 12; c <= 21; ++c)
        expected.push_back((0.1 * c - 0.5) / 3);
    for (int i = 1; i <= 5; ++i)
        expected.push_back(0.53 + 0.08 * i);
    expected.push_back(1.0);
    // The lengths are compared first, since the loop below indexes both vectors by the size of
    // one.
    QCOMPARE(shares.size(), expected.size());
    for (size_t k = 0; k < shares.size(); ++k)
        QVERIFY2(qFuzzyCompare(shares[k], expected[k]), qPrintable(QString::number(k)));
}

void TestReportDocument::preview_undoes_the_merge() {
    ReportInputs in = inputs();
    in.texts.cause_text = u"第一，审题不清；\r\n第二，计算失误。"_s;
    ReportBuild build = make_report(in);
    QVERIFY2(build.ok(), qPrintable(build.error()));
    const QString merged_path = m_folder.filePath(u"merged.docx"_s);
    // The merged form has to be saved before the undo, because undo_last_step changes the build's
    // document itself.
    QVERIFY(build.value()->save(merged_path));
    // The merge must be the last step of make_report, after the cause text. Otherwise this call
    // would take back something else and the merge would remain.
    QVERIFY(build.value()->undo_last_step());
    const WordDocument& report = build.value()->document();
    QCOMPARE(report.table_cell_count(), 87);
    // The two-line cause text adds one paragraph to the usual 113, and the undo brings back nine:
    // 114 + 9 = 123.
    QCOMPARE(report.paragraph_count(), 123);
    QCOMPARE(report.table_cell_text(78), u"0.812"_s);
    for (int n = 79; n <= 87; ++n)
        QVERIFY(report.table_cell_text(n).isEmpty());
    QVERIFY(!report.table_cell_node(78).child("w:tcPr").child("w:gridSpan"));

    // Only the merge is undone: everything outside row 8 is as in the merged
    // report, and row 8 has the template's cells again.
    WordDocument merged;
    WordDocument original;
    QVERIFY(merged.open(merged_path));
    QVERIFY(original.open(template_path()));
    auto body = [](const WordDocument& document) {
        return document.xml().child("w:document").child("w:body");
    };
    const pugi::xml_node undone_row = report.table_cell_node(78).parent();
    const pugi::xml_node merged_row = merged.table_cell_node(78).parent();
    // Walks both bodies side by side until both have ended. If one has an extra element, the other
    // gives an empty node there and the comparison fails, so a difference in length is not missed.
    for (pugi::xml_node a = body(report).first_child(), b = body(merged).first_child(); a || b;
         a = a.next_sibling(), b = b.next_sibling()) {
        if (std::string_view(a.name()) != "w:tbl") {
            QCOMPARE(node_xml(a), node_xml(b));
            continue;
        }
        // Rows are compared one by one because only the reliability row may differ. For that row
        // the test asks just that it stands at the same place in both tables.
        for (pugi::xml_node ra = a.first_child(), rb = b.first_child(); ra || rb;
             ra = ra.next_sibling(), rb = rb.next_sibling())
            if (ra != undone_row)
                QCOMPARE(node_xml(ra), node_xml(rb));
            else
                QVERIFY(rb == merged_row);
    }
    // Cell 78 holds the reliability value, which the template lacks, so only its properties can
    // match the template. The nine cells after it are empty again and must match whole.
    for (int n = 78; n <= 87; ++n) {
        const pugi::xml_node cell = report.table_cell_node(n);
        const pugi::xml_node template_cell = original.table_cell_node(n);
        QCOMPARE(node_xml(cell.child("w:tcPr")), node_xml(template_cell.child("w:tcPr")));
        if (n > 78)
            QCOMPARE(node_xml(cell), node_xml(template_cell));
    }
}

void TestReportDocument::cause_text_data() {
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QStringList>("last_paragraphs");

    // Even without a cause the list has two entries, the heading and one empty paragraph; the
    // template's last paragraph is kept, not removed.
    QTest::newRow("empty: the last paragraph stays empty")
        << QString() << QStringList{u"原因分析："_s, QString()};
    QTest::newRow("one line") << u"基础题失分较多。"_s
                              << QStringList{u"原因分析："_s, u"基础题失分较多。"_s};
    // CR LF counts as one break. Taken as two, it would put an empty paragraph between the lines.
    QTest::newRow("three lines, CR LF: three paragraphs at the end")
        << u"第一，审题不清；\r\n第二，计算失误；\r\n第三，时间不够。"_s
        << QStringList{u"原因分析："_s, u"第一，审题不清；"_s, u"第二，计算失误；"_s,
                       u"第三，时间不够。"_s};
    // A bare LF breaks the line too, and the empty line is kept as a paragraph of its own: three
    // paragraphs for two lines of text.
    QTest::newRow("LF lines and an empty line between")
        << u"甲\n\n乙"_s << QStringList{u"原因分析："_s, u"甲"_s, QString(), u"乙"_s};
}

void TestReportDocument::cause_text() {
    QFETCH(QString, cause);
    QFETCH(QStringList, last_paragraphs);

    ReportInputs in = inputs();
    in.texts.cause_text = cause;
    WordDocument report;
    // Every data row saves under this same name, so the save also has to replace the report of the
    // row before.
    QVERIFY(make_and_reopen(in, report, u"cause.docx"_s));
    const int count = report.paragraph_count();
    // The usual 113 paragraphs already include the heading and one cause paragraph, hence the 2
    // taken off. Three cause lines make a list of four: 113 + 4 - 2 = 115.
    QCOMPARE(count, 113 + int(last_paragraphs.size()) - 2);
    // Counts back from the end. With 115 paragraphs and a list of four, the numbers compared are
    // 112 to 115.
    for (int k = 0; k < last_paragraphs.size(); ++k)
        QCOMPARE(report.paragraph_text(count - int(last_paragraphs.size()) + 1 + k),
                 last_paragraphs.at(k));
    // The page setup stays on the document's last paragraph mark.
    QVERIFY(report.xml().child("w:document").child("w:body").last_child().name() ==
            std::string("w:sectPr"));
}

void TestReportDocument::line_fields_stay_on_their_line() {
    // A course text that ends a sentence and holds a line break moves nothing.
    ReportInputs in = inputs();
    in.texts.course_name = u"线性代数。\r\n补考"_s;
    in.texts.class_name = u"二班\n"_s;
    WordDocument report;
    QVERIFY(make_and_reopen(in, report, u"lines.docx"_s));
    // The CR LF inside the course name becomes one blank and the text after the full stop stays on
    // the line, so the next label follows directly.
    QVERIFY(report.paragraph_text(3).startsWith(u"课程名称：  线性代数。 补考      任课教师："_s));
    QCOMPARE(report.paragraph_text(16), blanks(3) + u"附表：试题质量统计表"_s + blanks(15) +
                                            u"班级：二班 "_s + blanks(3) + u"人数： 45"_s +
                                            blanks(2));
    // A break that got through in either field would add a paragraph and shift every number below
    // it.
    QCOMPARE(report.paragraph_count(), 113);
}

void TestReportDocument::without_picture() {
    ReportInputs in = inputs();
    in.picture_path.clear();
    WordDocument report;
    QVERIFY(make_and_reopen(in, report, u"no-picture.docx"_s));
    // Paragraph 111 is where the picture would go, 120 in the template less nine. It stays in
    // place but empty, and an empty picture path is no error.
    QCOMPARE(report.paragraph_text(111), QString());
    QVERIFY(!report.paragraph_node(111).child("w:r"));
    QVERIFY(!report.package().contains(u"word/media/image1.png"_s));
}

// The picture keeps its own size at 96 dpi (15 twips a pixel, 635 EMU a
// twip): the drawn histogram as before, the spreadsheet chart not squeezed
// into the histogram's box.
void TestReportDocument::picture_at_its_own_size_data() {
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("extent");
    // 295 pixels are 295 * 15 = 4425 twips, and 4425 * 635 = 2809875 EMU; the height is 190 * 15 *
    // 635 = 1809750.
    QTest::newRow("drawn histogram") << QSize(295, 190) << u"2809875 1809750"_s;
    QTest::newRow("spreadsheet chart") << QSize(480, 288) << u"4572000 2743200"_s;
}

void TestReportDocument::picture_at_its_own_size() {
    QFETCH(QSize, pixels);
    QFETCH(QString, extent);
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ReportInputs in = inputs();
    // The width goes into the file names, so the two data rows keep separate pictures and reports.
    in.picture_path = m_folder.filePath(u"picture-%1.bmp"_s.arg(pixels.width()));
    QVERIFY(picture.save(in.picture_path, "BMP"));
    WordDocument report;
    QVERIFY(make_and_reopen(in, report, u"picture-%1.docx"_s.arg(pixels.width())));
    // If any element on this path is missing, pugixml hands on an empty node and the attributes
    // read as empty text, so the comparison fails without a crash.
    const pugi::xml_node size = report.paragraph_node(111)
                                    .child("w:r")
                                    .child("w:drawing")
                                    .child("wp:inline")
                                    .child("wp:extent");
    QCOMPARE(u"%1 %2"_s.arg(QString::fromUtf8(size.attribute("cx").value()),
                            QString::fromUtf8(size.attribute("cy").value())),
             extent);
}

void TestReportDocument::same_inputs_same_bytes() {
    ReportBuild first = make_report(inputs());
    ReportBuild second = make_report(inputs());
    QVERIFY(first.ok() && second.ok());
    const QString first_path = m_folder.filePath(u"same-1.docx"_s);
    const QString second_path = m_folder.filePath(u"same-2.docx"_s);
    QVERIFY(first.value()->save(first_path));
    QVERIFY(second.value()->save(second_path));
    const QByteArray bytes = file_bytes(first_path);
    // Without this check two files that could not be read would count as equal.
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(file_bytes(second_path), bytes);
}

void TestReportDocument::failures_data() {
    QTest::addColumn<QString>("template_file");
    QTest::addColumn<QByteArray>("template_content");
    QTest::addColumn<QString>("picture_file");
    QTest::addColumn<QByteArray>("picture_content");
    QTest::addColumn<QString>("message");

    // A marker, not a path: failures() keeps the valid file from inputs() for a column with this
    // value. Each row thus spoils either the template or the picture, and the error can be traced
    // to that one.
    const QString installed = u"<installed>"_s;
    QTest::newRow("template missing")
        << u"missing.docx"_s << QByteArray() << installed << QByteArray() << u"无法读取报告模板"_s;
    QTest::newRow("template not a document") << u"garbage.docx"_s << QByteArray("PK\x03\x04 broken")
                                             << installed << QByteArray() << u"无法读取报告模板"_s;
    // The content is another marker; failures() builds a small but readable document for it, so
    // the refusal comes from the layout and not from opening the file.
    QTest::newRow("template of another layout")
        << u"small.docx"_s << QByteArray("<small>") << installed << QByteArray()
        << u"版式与分析报告不符"_s;
    QTest::newRow("picture missing")
        << installed << QByteArray() << u"gone.bmp"_s << QByteArray() << u"无法插入直方图"_s;
    QTest::newRow("picture unreadable") << installed << QByteArray() << u"broken.bmp"_s
                                        << QByteArray("BM garbage") << u"无法插入直方图"_s;
}

void TestReportDocument::failures() {
    QFETCH(QString, template_file);
    QFETCH(QByteArray, template_content);
    QFETCH(QString, picture_file);
    QFETCH(QByteArray, picture_content);
    QFETCH(QString, message);

    ReportInputs in = inputs();
    if (template_file != u"<installed>"_s) {
        in.template_path = m_folder.filePath(template_file);
        // Three cases follow from the content: the marker builds a document, other bytes are
        // written as they stand, and empty content writes nothing, which is how the missing-file
        // row gets its missing file.
        if (template_content == "<small>") {
            // A document of three paragraphs: the course line exists, nothing else.
            WordDocument source;
            QVERIFY(source.open(template_path()));
            // Works on a copy of the package, and the result is saved to the temporary folder, so
            // the installed template is not touched.
            ZipPackage package = source.package();
            QByteArray xml = package.part(u"word/document.xml"_s);
            // Finds where the paragraph with this text starts. The position is in bytes of the
            // UTF-8 text, which is what left() on a QByteArray expects; a template with other
            // wording here fails on the next line.
            const qsizetype table = xml.indexOf("<w:p><w:r><w:t>试题的三项");
            QVERIFY(table > 0);
            // Closing both open elements keeps the shortened XML well formed.
            xml = xml.left(table) + "</w:body></w:document>";
            package.set_part(u"word/document.xml"_s, xml);
            QVERIFY(package.save(in.template_path));
        } else if (!template_content.isEmpty()) {
            QVERIFY(write_file(in.template_path, template_content));
        }
    }
    if (picture_file != u"<installed>"_s) {
        in.picture_path = m_folder.filePath(picture_file);
        if (!picture_content.isEmpty())
            QVERIFY(write_file(in.picture_path, picture_content));
    }
    const ReportBuild build = make_report(in);
    QVERIFY(!build.ok());
    QVERIFY2(build.error().contains(message), qPrintable(build.error()));
    // The message has to name the file that caused the trouble, so that the user knows which of
    // the two to look at.
    const QString named = template_file != u"<installed>"_s ? template_file : picture_file;
    QVERIFY2(build.error().contains(named), qPrintable(build.error()));
}

void TestReportDocument::unwritable_target() {
    ReportBuild build = make_report(inputs());
    QVERIFY(build.ok());
    const QString existing = m_folder.filePath(u"existing.docx"_s);
    QVERIFY(write_file(existing, "old report"));
    // Treats a regular file as if it were a folder. No file can be created below it whatever
    // rights the user has, so the save fails on every run.
    const QString blocked = existing + u"/report.docx"_s;
    QVERIFY(!build.value()->save(blocked));
    QVERIFY(build.value()->error_string().contains(u"无法保存分析报告"_s));
    QVERIFY(build.value()->error_string().contains(blocked));
    // The failed save must not replace or empty the file that stands in the way.
    QCOMPARE(file_bytes(existing), QByteArray("old report"));
}

void TestReportDocument::find_template_data() {
    QTest::addColumn<bool>("in_program_folder");
    QTest::addColumn<bool>("in_working_folder");
    QTest::addColumn<QString>("found_in");
    QTest::addColumn<bool>("moved");

    QTest::newRow("program folder first") << true << true << u"app"_s << false;
    QTest::newRow("program folder only") << true << false << u"app"_s << false;
    // The flag is set only in this row. When both folders hold a template, the program folder wins
    // and the flag stays false.
    QTest::newRow("working folder only: found there, folder moves")
        << false << true << u"work"_s << true;
    QTest::newRow("neither") << false << false << QString() << false;
}

void TestReportDocument::find_template() {
    QFETCH(bool, in_program_folder);
    QFETCH(bool, in_working_folder);
    QFETCH(QString, found_in);
    QFETCH(bool, moved);

    QTemporaryDir root;
    const QString app = root.filePath(u"app"_s);
    const QString work = root.filePath(u"work"_s);
    QVERIFY(QDir().mkpath(app) && QDir().mkpath(work));
    if (in_program_folder)
        QVERIFY(write_file(app + u"/Quorvel表.docx"_s, "x"));
    if (in_working_folder)
        QVERIFY(write_file(work + u"/Quorvel表.docx"_s, "x"));
    // Starts as the opposite of the expected value, so the function has to set the flag itself in
    // every case, including when nothing is found.
    bool moved_to_working_folder = !moved;
    const QString found = find_report_template(app, work, &moved_to_working_folder);
    QCOMPARE(found,
             found_in.isEmpty() ? QString() : root.filePath(found_in) + u"/Quorvel表.docx"_s);
    QCOMPARE(moved_to_working_folder, moved);
}

// Creates a QCoreApplication but no window system connection. QImage works without one; QPixmap or
// widgets would not.
QTEST_GUILESS_MAIN(TestReportDocument)
#include "tst_report_document.moc"
