// The detail figures' workbook read back from the saved file: its one sheet
// laid out as the window, flagged questions in red, unset figures as empty
// cells, a chosen file replaced, and nothing but the old file left when the
// disk fills up.

#include "analyzer/core/office/detail_workbook.h"
#include "analyzer/core/stats/detail_table.h"
#include "tests/analyzer/core/office/workbook_fixture.h"
#include "tests/faults/limited_child.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;

using namespace Qt::StringLiterals;

namespace {

// Three questions: the first plain, the second with every flag, the third
// with figures that are unset.
ExtendedStatistics three_questions() {
    ExtendedStatistics figures;
    figures.item_total_correlation = {0.891042111, -0.693375245, std::nullopt};
    figures.item_rest_correlation = {0.327326835, -0.802955069, std::nullopt};
    figures.alpha_if_deleted = {-1.3333333, 0.842105263, std::nullopt};
    figures.discrimination_band = {DiscriminationBand::excellent, DiscriminationBand::poor,
                                   std::nullopt};
    figures.flags = {{},
                     {ItemFlag::negative_item_rest, ItemFlag::alpha_rises_if_deleted,
                      ItemFlag::low_discrimination},
                     {}};
    figures.alpha = 0.115384615;
    figures.sd_total = 2.081665999;
    figures.sem = 1.957890021;
    figures.skewness_g1 = -1.293342781;
    return figures; // kurtosis unset
}

double stored(double v) {
    return QString::number(v, 'g', 16).toDouble();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number format code of a cell ("0.000"); empty for the general format.
QString format_code(WorkbookReader& reader, const QString& sheet, const QString& cell) {
    const int id = workbook_fixture::number_format_id(reader, sheet, cell);
    pugi::xml_document styles;
    const QByteArray xml = reader.part(u"xl/styles.xml"_s);
    styles.load_buffer(xml.constData(), std::size_t(xml.size()));
    for (pugi::xml_node format : styles.child("styleSheet").child("numFmts").children("numFmt"))
        if (format.attribute("numFmtId").as_int() == id)
            return QString::fromUtf8(format.attribute("formatCode").value());
    return QString();
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestDetailWorkbook : public QObject {
    Q_OBJECT

  private slots:
    void laid_out_as_the_window();
    void suggested_name_data();
    void suggested_name();
    void replaces_the_chosen_file_not_a_linked_one();
    void full_disk_keeps_the_old_file_data();
    void full_disk_keeps_the_old_file();
};

void TestDetailWorkbook::laid_out_as_the_window() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"高等数学详细指标.xlsx"_s);
    const Status saved = write_detail_workbook(detail_table(three_questions()), path);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));

    WorkbookReader reader;
    QVERIFY2(reader.open(path), qPrintable(reader.error_string()));
    QCOMPARE(reader.sheet_names(), QStringList{u"详细指标"_s});
    const std::optional<std::map<CellRef, SavedCell>> cells = reader.cells(u"详细指标"_s);
    QVERIFY(cells);
    const auto value = [&](int row, int column) {
        const auto found = cells->find({row, column});
        return found == cells->end() ? SheetValue() : found->second.value;
    };
    const QStringList headings{u"题号"_s,       u"题总相关"_s,   u"题余相关"_s,
                               u"删题后信度"_s, u"区分度等级"_s, u"提示"_s};
    for (int c = 0; c < headings.size(); ++c)
        QCOMPARE(value(0, c), SheetValue::of(headings[c]));

    // Figures stay numbers, so the teacher can compute with them.
    QCOMPARE(value(1, 0), SheetValue::of(1.0));
    QCOMPARE(value(1, 1), SheetValue::of(stored(0.891042111)));
    QCOMPARE(value(1, 3), SheetValue::of(stored(-1.3333333)));
    QCOMPARE(value(1, 4), SheetValue::of(u"优秀"_s));
    QCOMPARE(value(1, 5), SheetValue());
    QCOMPARE(value(2, 2), SheetValue::of(stored(-0.802955069)));
    QCOMPARE(value(2, 4), SheetValue::of(u"差"_s));
    QCOMPARE(value(2, 5), SheetValue::of(u"题余相关为负；删去后信度提高；区分度低"_s));
    for (int c = 1; c <= 5; ++c)
        QCOMPARE(value(3, c), SheetValue()); // unset: an empty cell

    QCOMPARE(format_code(reader, u"详细指标"_s, u"B2"_s), u"0.000"_s);
    QCOMPARE(format_code(reader, u"详细指标"_s, u"D3"_s), u"0.000"_s);
    QCOMPARE(format_code(reader, u"详细指标"_s, u"B6"_s), u"0.000"_s);
    QCOMPARE(format_code(reader, u"详细指标"_s, u"A2"_s), QString());

    using workbook_fixture::font_colour;
    QCOMPARE(font_colour(reader, u"详细指标"_s, u"B3"_s), u"FFFF0000"_s);
    QCOMPARE(font_colour(reader, u"详细指标"_s, u"F3"_s), u"FFFF0000"_s);
    QCOMPARE(font_colour(reader, u"详细指标"_s, u"B2"_s), QString());

    // A blank row, then the paper's figures.
    QCOMPARE(value(4, 0), SheetValue());
    const QStringList captions{u"信度α"_s, u"标准差"_s, u"标准误"_s, u"偏度"_s, u"峰度"_s};
    for (int r = 0; r < captions.size(); ++r)
        QCOMPARE(value(5 + r, 0), SheetValue::of(captions[r]));
    QCOMPARE(value(5, 1), SheetValue::of(stored(0.115384615)));
    QCOMPARE(value(8, 1), SheetValue::of(stored(-1.293342781)));
    QCOMPARE(value(9, 1), SheetValue());
}

void TestDetailWorkbook::suggested_name_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"高等数学"_s << u"高等数学详细指标.xlsx"_s;
    QTest::newRow("a slash cannot name a folder") << u"数学/物理"_s << u"数学_物理详细指标.xlsx"_s;
}

void TestDetailWorkbook::suggested_name() {
    QFETCH(QString, course);
    QFETCH(QString, name);
    QCOMPARE(detail_workbook_name(course), name);
}

// The teacher agreed to replace the file; a link of that name is replaced
// itself and the file it pointed to keeps its content.
void TestDetailWorkbook::replaces_the_chosen_file_not_a_linked_one() {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"详细指标.xlsx"_s);
    QVERIFY(write_file(path, "old"));
    QVERIFY(write_detail_workbook(detail_table(three_questions()), path).ok());
    WorkbookReader reader;
    QVERIFY(reader.open(path));

    const QString other = folder.filePath(u"别的文件.txt"_s);
    const QString link = folder.filePath(u"链接.xlsx"_s);
    QVERIFY(write_file(other, "keep me"));
    QVERIFY(QFile::link(other, link));
    QVERIFY(write_detail_workbook(detail_table(three_questions()), link).ok());
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(contents(other), QByteArray("keep me"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{u"别的文件.txt"_s, u"详细指标.xlsx"_s, u"链接.xlsx"_s}));
}

void TestDetailWorkbook::full_disk_keeps_the_old_file_data() {
    QTest::addColumn<qint64>("limit");
    QTest::newRow("nothing fits") << qint64(0);
    QTest::newRow("1 KB") << qint64(1000);
    QTest::newRow("4 KB") << qint64(4000);
}

// Under a file-size limit the save fails with the reason, the file the
// teacher had stays as it was and no part-written file is left beside it.
void TestDetailWorkbook::full_disk_keeps_the_old_file() {
    QFETCH(qint64, limit);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"详细指标.xlsx"_s);
    QVERIFY(write_file(path, "the old workbook"));
    const limited_child::ChildOutcome outcome = limited_child::run_code(limit, [&] {
        const Status saved = write_detail_workbook(detail_table(three_questions()), path);
        return limited_child::Said{saved.ok(), saved.ok() ? QString() : saved.error()};
    });
    QVERIFY2(outcome.finished, qPrintable(outcome.trouble));
    QVERIFY(!outcome.said.ok);
    QVERIFY2(outcome.said.reason.startsWith(u"详细指标未能保存："_s),
             qPrintable(outcome.said.reason));
    QCOMPARE(contents(path), QByteArray("the old workbook"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"详细指标.xlsx"_s});
}

QTEST_GUILESS_MAIN(TestDetailWorkbook)
#include "tst_detail_workbook.moc"
