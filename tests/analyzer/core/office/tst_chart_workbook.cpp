// The chart workbook read back, its chart settings as stored, its picture,
// and the picture taken again from a workbook changed on disk.

#include "analyzer/core/office/chart_workbook.h"
#include "analyzer/core/office/grade_workbook.h"
#include "analyzer/core/state/exam_state.h"
#include "platform/sheet/chart_renderer.h"
#include "platform/zip/zip_package.h"
#include "tests/analyzer/core/office/workbook_fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

// Covers two ways to a picture: write_chart_workbook makes the workbook and the picture from an
// exam, while chart_picture_from_workbook draws from a saved workbook alone. ChartOutcome reports
// the two outputs separately, so the tests check each flag as well as ok. Each test works in its
// own temporary folder, which is deleted afterwards.
class TestChartWorkbook : public QObject {
    Q_OBJECT

  private slots:
    void builds_workbook_and_picture();
    void all_students_in_band_10();
    void picture_from_changed_workbook();
    void picture_failures_data();
    void picture_failures();
    void write_failures();
};

namespace {

const QString sheet = u"直方图"_s;
// In column order from B to K, so column c carries labels[c - 1]. The last band is one mark wider
// because it includes 100.
const QStringList labels = {u"0-9"_s,   u"10-19"_s, u"20-29"_s, u"30-39"_s, u"40-49"_s,
                            u"50-59"_s, u"60-69"_s, u"70-79"_s, u"80-89"_s, u"90-100"_s};

// Bands are numbered from 1 in the exam state, so counts[0] goes to band_counts[1] and entry 0
// keeps its default.
ExamState exam_with_counts(const std::array<std::int32_t, 10>& counts) {
    ExamState exam;
    for (std::size_t b = 0; b < 10; ++b)
        exam.band_counts[b + 1] = counts[b];
    return exam;
}

// The chart part's text between the opening of `element` and its end.
QByteArray element_text(const QByteArray& xml, const QByteArray& element) {
    // Finds the first occurrence, and only an opening tag without attributes. The result includes
    // that tag but not the closing one. If either is missing the result is empty, so a later
    // contains() check fails instead of passing by accident.
    const qsizetype start = xml.indexOf("<" + element + ">");
    const qsizetype end = xml.indexOf("</" + element + ">", start);
    return start < 0 || end < 0 ? QByteArray() : xml.mid(start, end - start);
}

} // namespace

void TestChartWorkbook::builds_workbook_and_picture() {
    QTemporaryDir folder;
    const QString book = folder.filePath(u"book2.xlsx"_s);
    const QString picture = folder.filePath(u"频数分布1.bmp"_s);
    const ChartOutcome made =
        write_chart_workbook(exam_with_counts({0, 1, 0, 2, 3, 5, 9, 12, 6, 2}), book, picture);
    QVERIFY2(made.ok, qPrintable(made.error));
    QVERIFY(made.workbook_written && made.picture_written);

    WorkbookReader reader;
    QVERIFY(reader.open(book));
    QCOMPARE(reader.sheet_names(), QStringList{sheet});
    const auto cells = reader.cells(sheet);
    QVERIFY(cells);
    // Cell keys are a row and a column counted from 0, so {1, 0} is A2.
    QCOMPARE(cells->at({0, 0}).value, SheetValue::of(u"分数段"_s));
    QCOMPARE(cells->at({1, 0}).value, SheetValue::of(u"人 数"_s));
    const double counts[] = {0, 1, 0, 2, 3, 5, 9, 12, 6, 2};
    // Column 1 is B and column 10 is K; column A holds the two headings checked above.
    for (int c = 1; c <= 10; ++c) {
        QCOMPARE(cells->at({0, c}).value, SheetValue::of(labels[c - 1]));
        QCOMPARE(cells->at({1, c}).value, SheetValue::of(counts[c - 1]));
        // B1:J1 are formatted as text ("@", format 49); K1 keeps the default.
        QCOMPARE(workbook_fixture::number_format_id(reader, sheet, a1_name({0, c})),
                 c < 10 ? 49 : 0);
    }

    const std::optional<SavedChart> chart = reader.chart(sheet);
    QVERIFY(chart);
    const QByteArray xml = reader.part(chart->part_name);
    // The part is compared as raw text, so attribute order and spacing matter along with the
    // values.
    QCOMPARE(xml.count("<c:ser>"), 1);
    // Row 1 supplies the categories and row 2 the values of the single series.
    QVERIFY(xml.contains(R"(<c:f>'直方图'!$B$1:$K$1</c:f>)"));
    QVERIFY(xml.contains(R"(<c:f>'直方图'!$B$2:$K$2</c:f>)"));
    QVERIFY(xml.contains(R"(<c:dLbls><c:showVal val="1"/></c:dLbls>)"));
    QVERIFY(xml.contains(R"(<c:gapWidth val="30"/>)"));
    QVERIFY(!xml.contains("<c:legend>"));
    // Both axes contain the same font size text, so each is cut out first; otherwise one axis
    // could satisfy the check meant for the other. Sizes are in hundredths of a point, so 900 is 9
    // points.
    const QByteArray category_axis = element_text(xml, "c:catAx");
    QVERIFY(category_axis.contains(R"(<c:majorTickMark val="none"/>)"));
    QVERIFY(category_axis.contains(R"(<a:bodyPr rot="0" vert="horz"/>)"));
    QVERIFY(category_axis.contains(R"(<a:defRPr sz="900")"));
    const QByteArray value_axis = element_text(xml, "c:valAx");
    QVERIFY(value_axis.contains(R"(<a:defRPr sz="900")"));
    QVERIFY(value_axis.contains(
        R"(<c:majorGridlines><c:spPr><a:ln><a:prstDash val="sysDot"/></a:ln></c:spPr>)"));
    // Position decides what a shape property applies to: after the value axis it belongs to the
    // plot area, and after the closing chart tag, as in the next check, to the whole chart space.
    QVERIFY(xml.contains(R"(</c:valAx><c:spPr><a:solidFill><a:srgbClr val="FFFFFF"/>)"));
    QVERIFY(xml.contains(R"(</c:chart><c:spPr><a:ln><a:solidFill><a:srgbClr val="FFFFFF"/>)"));
    // The reader's parsed settings must agree with the raw text checked above.
    QCOMPARE(chart->gap_width, 30);
    QVERIFY(chart->value_labels);

    const QImage image(picture);
    // An image that failed to load has size 0 by 0, so this also catches an unreadable picture.
    QCOMPARE(image.size(), QSize(480, 288));
    const ColumnChart settings = histogram_workbook_chart();
    const ColumnChartLayout layout = column_chart_layout(
        settings, labels, std::vector<double>(std::begin(counts), std::end(counts)));
    // Bar 7 is the band 70-79 with 12 students, the tallest here. The layout function gives its
    // centre, so no pixel position is written into the test.
    QCOMPARE(image.pixelColor(layout.bars[7].center().toPoint()), settings.fill);
}

void TestChartWorkbook::all_students_in_band_10() {
    QTemporaryDir folder;
    const QString book = folder.filePath(u"book2.xlsx"_s);
    QVERIFY(write_chart_workbook(exam_with_counts({0, 0, 0, 0, 0, 0, 0, 0, 0, 40}), book,
                                 folder.filePath(u"p.bmp"_s))
                .ok);
    WorkbookReader reader;
    QVERIFY(reader.open(book));
    const auto cells = reader.cells(sheet);
    QVERIFY(cells);
    // Empty bands must be stored as the number 0, not left out.
    for (int c = 1; c <= 9; ++c)
        QCOMPARE(cells->at({1, c}).value, SheetValue::of(0.0));
    QCOMPARE(cells->at({1, 10}).value, SheetValue::of(40.0));
}

void TestChartWorkbook::picture_from_changed_workbook() {
    QTemporaryDir folder;
    const QString book = folder.filePath(u"book2.xlsx"_s);
    QVERIFY(write_chart_workbook(exam_with_counts({0, 0, 0, 1, 2, 4, 6, 3, 2, 1}), book,
                                 folder.filePath(u"first.bmp"_s))
                .ok);

    // The teacher saves a higher count in K2, a red series, a title, a wider
    // gap and no value labels from a spreadsheet application.
    ZipPackage package;
    QVERIFY(package.read_file(book));
    QByteArray sheet_xml = package.part(u"xl/worksheets/sheet1.xml"_s);
    // Checked first because replace() does nothing when the text isn't found, and the test would
    // then go on with the old count.
    QVERIFY(sheet_xml.contains(R"(<c r="K2"><v>1</v></c>)"));
    sheet_xml.replace(R"(<c r="K2"><v>1</v></c>)", R"(<c r="K2"><v>20</v></c>)");
    package.set_part(u"xl/worksheets/sheet1.xml"_s, sheet_xml);
    QByteArray chart_xml = package.part(u"xl/charts/chart1.xml"_s);
    chart_xml.replace(R"(<a:srgbClr val="4F81BD"/>)", R"(<a:srgbClr val="C0504D"/>)");
    chart_xml.replace(R"(<c:gapWidth val="30"/>)", R"(<c:gapWidth val="100"/>)");
    chart_xml.replace(R"(<c:showVal val="1"/>)", R"(<c:showVal val="0"/>)");
    chart_xml.replace(R"(<c:autoTitleDeleted val="1"/>)",
                      R"(<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>成绩分布</a:t>)"
                      R"(</a:r></a:p></c:rich></c:tx></c:title>)");
    package.set_part(u"xl/charts/chart1.xml"_s, chart_xml);
    // Saved over the same file, so the next call can learn the changes only from disk; it receives
    // no exam.
    QVERIFY(package.save(book));

    const QString picture = folder.filePath(u"频数分布1.bmp"_s);
    const ChartOutcome taken = chart_picture_from_workbook(book, picture);
    QVERIFY2(taken.ok, qPrintable(taken.error));
    QVERIFY(taken.picture_written && !taken.workbook_written);

    // Starts from the default chart and repeats the edits made to the XML: title, gap, labels and
    // fill.
    ColumnChart settings = histogram_workbook_chart();
    settings.title = u"成绩分布"_s;
    settings.gap_width = 100;
    settings.value_labels = false;
    const QColor red(0xc0, 0x50, 0x4d);
    settings.fill = red;
    const std::vector<double> counts = {0, 0, 0, 1, 2, 4, 6, 3, 2, 20};
    const ColumnChartLayout layout = column_chart_layout(settings, labels, counts);
    const QImage image(picture);
    QCOMPARE(image.size(), QSize(480, 288));
    QCOMPARE(image.pixelColor(layout.bars[9].center().toPoint()), red);
    QCOMPARE(image.pixelColor(layout.bars[6].center().toPoint()), red);
    // Band 10 is now the tallest column, near the top of the plot.
    QCOMPARE(image.pixelColor(QPoint(int(layout.bars[9].center().x()),
                                     int(layout.plot.top() + layout.plot.height() * 0.25))),
             red);
    // A gap width of 100 makes the gap as wide as the bar, so two bar widths fill one of the ten
    // slots.
    QVERIFY(qAbs(layout.bars[9].width() * 2 - layout.plot.width() / 10) < 1e-6);
    // The picture is what the renderer makes of the changed settings.
    const QImage expected = render_column_chart(settings, labels, counts);
    // Counts the differing pixels instead of stopping at the first, so a failure shows how far the
    // pictures are apart.
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            differing += image.pixel(x, y) != expected.pixel(x, y);
    QCOMPARE(differing, 0);
}

void TestChartWorkbook::picture_failures_data() {
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<QString>("error_part");

    // This name has no branch in the test, so no workbook is created at all.
    QTest::newRow("workbook gone") << u"missing"_s << u"不存在"_s;
    QTest::newRow("not a workbook") << u"junk"_s << u"无法读取工作簿"_s;
    QTest::newRow("no histogram sheet") << u"grade"_s << u"直方图"_s;
    QTest::newRow("no chart on the sheet") << u"nochart"_s << u"没有图表"_s;
}

void TestChartWorkbook::picture_failures() {
    QFETCH(QString, case_name);
    QFETCH(QString, error_part);
    QTemporaryDir folder;
    const QString book = folder.filePath(u"book2.xlsx"_s);
    if (case_name == u"junk"_s) {
        // The file object ends with this block, which closes and flushes the file before it is
        // read.
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a zip");
    } else if (case_name == u"grade"_s) {
        ExamState exam;
        // A readable workbook, but one without the histogram sheet.
        QVERIFY(write_grade_workbook(exam, book).ok());
    } else if (case_name == u"nochart"_s) {
        QVERIFY(write_chart_workbook(ExamState{}, book, folder.filePath(u"p.bmp"_s)).ok);
        ZipPackage package;
        // Removing the sheet's relationship part cuts its link to the drawing, so the sheet is
        // still found but no chart can be reached from it.
        QVERIFY(package.read_file(book));
        package.remove_part(u"xl/worksheets/_rels/sheet1.xml.rels"_s);
        QVERIFY(package.save(book));
    }
    const QString picture = folder.filePath(u"频数分布1.bmp"_s);
    const ChartOutcome taken = chart_picture_from_workbook(book, picture);
    QVERIFY(!taken.ok && !taken.picture_written);
    QVERIFY2(taken.error.contains(error_part), qPrintable(taken.error));
    // A failure must not leave an empty or partial picture behind.
    QVERIFY(!QFile::exists(picture));
}

void TestChartWorkbook::write_failures() {
    QTemporaryDir folder;
    const ExamState exam = exam_with_counts({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});

    // The picture folder is missing: the workbook is still made.
    const QString book = folder.filePath(u"book2.xlsx"_s);
    // ok is false as soon as one output fails, so the separate flags tell which one was made.
    const ChartOutcome no_picture =
        write_chart_workbook(exam, book, folder.filePath(u"gone/p.bmp"_s));
    QVERIFY(!no_picture.ok && no_picture.workbook_written && !no_picture.picture_written);
    QVERIFY2(no_picture.error.contains(u"图片"_s), qPrintable(no_picture.error));

    // The workbook name is taken: the picture is still drawn.
    const QString picture = folder.filePath(u"p.bmp"_s);
    // Depends on the first call having created the workbook under this name, so the two calls
    // can't be swapped.
    const ChartOutcome taken = write_chart_workbook(exam, book, picture);
    QVERIFY(!taken.ok && !taken.workbook_written && taken.picture_written);
    QVERIFY2(taken.error.contains(u"已存在"_s), qPrintable(taken.error));
    // With book2.xlsx present, the suggested name moves on to the next free number.
    QCOMPARE(chart_workbook_target(folder.path()), folder.filePath(u"book2 (2).xlsx"_s));
}

// Creates a GUI application object, which Qt needs before text can be drawn with fonts into an
// image.
QTEST_MAIN(TestChartWorkbook)
#include "tst_chart_workbook.moc"
