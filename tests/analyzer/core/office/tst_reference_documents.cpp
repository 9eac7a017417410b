// The main parts of a filled report and of both workbooks, made for one small
// class, compared whole with reference files beside this test: any text,
// number, formula or layout detail that moves shows in the diff. The parts
// are compared pretty-printed, so a difference is readable line by line; on a
// difference the actual part is written beside the test program. A change
// that is wanted is taken by copying that file over the reference, once the
// new file has been checked by eye.

#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/office/report_document.h"
#include "analyzer/core/state/exam_state.h"
#include "analyzer/core/stats/band_counts.h"
#include "analyzer/core/stats/item_statistics.h"
#include "analyzer/core/stats/totals_and_ranks.h"
#include "platform/sheet/workbook_reader.h"
#include "platform/word/word_document.h"
#include "tests/analyzer/core/office/report_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <pugixml.hpp>

#include <sstream>

using namespace quorvel;

using namespace Qt::StringLiterals;

namespace {

// Six students, three questions of 30, 30 and 40 marks; totals 92, 77, 68,
// 49, 100 and 32.5, so the bands are 4, 5, 7, 8 and twice 10.
ExamState small_class() {
    ExamState exam;
    exam.course_name = u"高等数学"_s;
    exam.class_name = u"数学一班"_s;
    exam.teacher = u"王老师"_s;
    exam.exam_time = u"2026年6月"_s;
    exam.question_count = 3;
    exam.student_count = 6;
    exam.size_arrays();
    exam.full_marks = {30, 30, 40};
    exam.total_full_mark = 100;
    const double scores[6][3] = {{28, 27, 37}, {25, 22, 30}, {20, 18, 30},
                                 {15, 12, 22}, {30, 30, 40}, {8, 10, 14.5}};
    for (std::size_t q = 0; q < 3; ++q) {
        for (std::size_t s = 1; s <= 6; ++s)
            exam.scores[q][s] = scores[s - 1][q];
        exam.sorted_scores[q] = exam.scores[q];
    }
    refresh_totals_and_ranks(exam);
    compute_item_statistics(exam);
    record_band_counts(exam);
    exam.cause_text = u"第一，审题不清；\r\n第二，计算失误。"_s;
    return exam;
}

// The XML indented two blanks a level. Blanks inside a text element are
// kept: the report's lines are made of them.
QByteArray pretty_xml(const QByteArray& xml, QString* error) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(
        xml.constData(), std::size_t(xml.size()),
        pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_declaration);
    if (!parsed) {
        *error = QString::fromUtf8(parsed.description());
        return {};
    }
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

// The sheet with every shared-string cell holding its text inline: which
// index a text gets is the writer's choice, the text in the cell is not.
QByteArray sheet_with_inline_texts(const WorkbookReader& reader, const QString& part,
                                   QString* error) {
    pugi::xml_document strings;
    const QByteArray strings_xml = reader.part(u"xl/sharedStrings.xml"_s);
    pugi::xml_document sheet;
    const QByteArray sheet_xml = reader.part(part);
    if (!strings.load_buffer(strings_xml.constData(), std::size_t(strings_xml.size()),
                             pugi::parse_default | pugi::parse_ws_pcdata_single) ||
        !sheet.load_buffer(sheet_xml.constData(), std::size_t(sheet_xml.size()),
                           pugi::parse_default | pugi::parse_ws_pcdata_single |
                               pugi::parse_declaration)) {
        *error = u"the sheet or its shared strings do not parse"_s;
        return {};
    }
    std::vector<std::string> texts;
    for (pugi::xml_node item : strings.child("sst").children("si")) {
        std::string text;
        for (pugi::xpath_node t : item.select_nodes(".//t"))
            text += t.node().text().get();
        texts.push_back(text);
    }
    for (pugi::xpath_node found : sheet.select_nodes("//c[@t='s']")) {
        pugi::xml_node cell = found.node();
        const std::size_t index = cell.child("v").text().as_uint(~0u);
        if (index >= texts.size()) {
            *error = u"cell %1 names no shared string"_s.arg(cell.attribute("r").value());
            return {};
        }
        cell.remove_child("v");
        cell.attribute("t").set_value("inlineStr");
        cell.append_child("is").append_child("t").text().set(texts[index].c_str());
    }
    std::ostringstream out;
    sheet.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(out.str());
}

QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when actual equals the reference file; otherwise where they first
// differ, with a few lines of each around it, and the file the actual part
// was written to for a full diff.
QString compare_with_reference(const QByteArray& actual, const QString& reference_name) {
    const QString reference_path =
        QStringLiteral(QUORVEL_SOURCE_DIR "/tests/analyzer/core/office/reference/") +
        reference_name;
    const bool found = QFile::exists(reference_path);
    const QByteArray expected = file_bytes(reference_path);
    if (found && actual == expected)
        return {};
    const QString actual_path =
        QDir(QCoreApplication::applicationDirPath()).filePath(u"actual-"_s + reference_name);
    QFile out(actual_path);
    const bool written = out.open(QIODevice::WriteOnly) && out.write(actual) == actual.size();
    out.close();
    if (!found)
        return u"no reference file %1; the actual part is in %2"_s.arg(reference_path, actual_path);

    const QList<QByteArray> want = expected.split('\n');
    const QList<QByteArray> got = actual.split('\n');
    qsizetype line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    QString report =
        u"%1 differs from the reference from line %2 on\n"_s.arg(reference_name).arg(line + 1);
    auto excerpt = [&](const QList<QByteArray>& lines, QChar mark) {
        for (qsizetype k = std::max<qsizetype>(0, line - 2);
             k < std::min<qsizetype>(lines.size(), line + 4); ++k)
            report += mark + QString::fromUtf8(lines[k]) + u'\n';
    };
    excerpt(want, u'-');
    excerpt(got, u'+');
    report += written ? u"actual part: %1\n  diff -u %2 %1"_s.arg(actual_path, reference_path)
                      : u"the actual part could not be written to %1"_s.arg(actual_path);
    return report;
}

} // namespace

class TestReferenceDocuments : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void report_document();
    void workbook_sheets_data();
    void workbook_sheets();

  private:
    QTemporaryDir m_folder;
    ExamState m_exam = small_class();
};

void TestReferenceDocuments::initTestCase() {
    QVERIFY(m_folder.isValid());
}

void TestReferenceDocuments::report_document() {
    const QString picture = m_folder.filePath(u"频数分布.bmp"_s);
    QVERIFY(report_fixture::write_histogram_bmp(picture));
    ReportInputs inputs;
    inputs.template_path = QStringLiteral(QUORVEL_APP_DIR) + u"/Quorvel表.docx"_s;
    inputs.picture_path = picture;
    inputs.texts = report_texts(m_exam);
    ReportBuild build = make_report(inputs);
    QVERIFY2(build.ok(), qPrintable(build.error()));
    const QString path = m_folder.filePath(u"report.docx"_s);
    QVERIFY2(build.value()->save(path), qPrintable(build.value()->error_string()));

    // The saved file, read back as any reader would see it.
    WordDocument saved;
    QVERIFY2(saved.open(path), qPrintable(saved.error_string()));
    QString error;
    const QByteArray xml = pretty_xml(saved.package().part(saved.main_part_name()), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString difference = compare_with_reference(xml, u"report_document.xml"_s);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestReferenceDocuments::workbook_sheets_data() {
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("grade workbook") << u"grade_workbook_sheet1.xml"_s << u"数学一班成绩表"_s;
    QTest::newRow("chart workbook") << u"chart_workbook_sheet1.xml"_s << u"直方图"_s;
}

void TestReferenceDocuments::workbook_sheets() {
    QFETCH(QString, reference);
    QFETCH(QString, sheet);
    const QString path = m_folder.filePath(reference + u".xlsx"_s);
    if (sheet == u"直方图"_s) {
        const ChartOutcome made =
            write_chart_workbook(m_exam, path, m_folder.filePath(u"频数分布1.bmp"_s));
        QVERIFY2(made.ok, qPrintable(made.error));
    } else {
        const Result<QString> made = write_grade_workbook(m_exam, path);
        QVERIFY2(made.ok(), qPrintable(made.error()));
    }

    WorkbookReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    const QString part = reader.sheet_part_name(sheet);
    QCOMPARE(part, u"xl/worksheets/sheet1.xml"_s);
    QString error;
    const QByteArray inline_texts = sheet_with_inline_texts(reader, part, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QByteArray xml = pretty_xml(inline_texts, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString difference = compare_with_reference(xml, reference);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestReferenceDocuments)
#include "tst_reference_documents.moc"
