// Grade sheets on the command line: `analyse` of sheets saved by LibreOffice
// Calc, openpyxl and other tools gives the JSON of the equivalent score
// file; `convert` writes that score file; refusals exit 2 naming the file,
// the sheet, the cell and the reason.

#include "tests/support/command_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest runs initTestCase first, and each slot that has a _data partner runs once for each row
// that partner adds.
class TstCliSheets : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void sheets_give_the_score_file_json_data();
    void sheets_give_the_score_file_json();
    void sheet_and_full_marks_options();
    void convert_writes_the_score_file();
    void refusals_data();
    void refusals();
    void usage_errors_data();
    void usage_errors();
    void report_takes_a_sheet();

  private:
    // One folder serves the whole run, so a test that writes here needs a file name no other test
    // relies on.
    QTemporaryDir m_dir;
    // Output of analysing the plain score file, set once in initTestCase; the sheet rows compare
    // with it byte for byte.
    QByteArray m_score_file_json;
};

namespace {

using Run = CommandRun;

// QUORVEL_SOURCE_DIR has to be a string literal, as the preprocessor's neighbour literals are
// joined at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_SOURCE_DIR "/tests/platform/sheet/fixtures/") + name;
}

// Given alike to the score file run and to the sheet runs; the outputs could not be compared byte
// for byte if these options differed.
const QStringList course{u"--course"_s,  u"高等数学"_s, u"--class"_s, u"一班"_s,
                         u"--teacher"_s, u"王老师"_s,   u"--time"_s,  u"2024年6月"_s};

// The fixtures' class as the score-entry window saves it.
QByteArray class_score_file() {
    // The heading is GBK, two bytes for each of its eight characters, so it is spelled in hex; the
    // rest is ASCII. Fields are padded to four columns and the student number comes last. The
    // padding matters, because convert must reproduce these bytes exactly.
    return QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + // 试卷各题满分为：
           "10;20;30;\r\n"
           "   8,  15,  27,  01\r\n"
           "  10,  20,  30,  02\r\n"
           " 5.5,  12,  18,  03\r\n"
           "   0,   7,  21,  04\r\n"
           "   9,18.5,  25,  05\r\n";
}

// Output that is not JSON gives an empty object, so the comparison that follows fails instead of
// crashing.
QJsonObject json_of(const QByteArray& out) {
    return QJsonDocument::fromJson(out).object();
}

// Truncation makes sure that a longer older file leaves no tail behind the new bytes.
bool write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, which still fails the callers' comparisons because
// they expect some content.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TstCliSheets::initTestCase() {
    QVERIFY(m_dir.isValid());
    const QString score_file = m_dir.filePath(u"一班成绩.txt"_s);
    QVERIFY(write(score_file, class_score_file()));
    const Run run = run_cli(QStringList{u"analyse"_s, score_file} + course);
    // The error text is compared before the status, so that a failing run shows its message and
    // not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Reached only when the run succeeded; if a check above fails, QTest skips the test functions,
    // and no row compares with an empty result.
    m_score_file_json = run.out;
}

// Each fixture holds the class of class_score_file, so one expected output serves all the rows.
void TstCliSheets::sheets_give_the_score_file_json_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("LibreOffice xlsx") << u"libreoffice-class.xlsx"_s;
    QTest::newRow("LibreOffice xls") << u"libreoffice-class.xls"_s;
    QTest::newRow("LibreOffice csv") << u"libreoffice-class.csv"_s;
    QTest::newRow("openpyxl xlsx") << u"openpyxl-class.xlsx"_s;
    QTest::newRow("UTF-8 csv with BOM") << u"class-utf8-bom.csv"_s;
    QTest::newRow("GB18030 csv") << u"class-gb18030.csv"_s;
    QTest::newRow("tsv") << u"class.tsv"_s;
}

void TstCliSheets::sheets_give_the_score_file_json() {
    QFETCH(QString, file);
    const Run run = run_cli(QStringList{u"analyse"_s, fixture(file)} + course);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Equality to the byte also means that the JSON can hold nothing that depends on the input,
    // such as its file name or format.
    QCOMPARE(run.out, m_score_file_json);
}

void TstCliSheets::sheet_and_full_marks_options() {
    // The extension in any case; the given full marks win over the 满分 row.
    const QString upper = m_dir.filePath(u"CLASS.XLSX"_s);
    QVERIFY(QFile::copy(fixture(u"openpyxl-class.xlsx"_s), upper));
    // The sheet's own full marks are 10, 20 and 30, so the 40 in the result can only come from the
    // option.
    const Run given = run_cli({u"analyse"_s, upper, u"--full-marks"_s, u"10,20,40"_s});
    QCOMPARE(given.err, QString());
    QCOMPARE(given.status, 0);
    QCOMPARE(json_of(given.out)[u"full_marks"_s].toArray(), (QJsonArray{10, 20, 40}));
    // This sheet has no 满分 row, as the refusals show, so --sheet works here only together with
    // --full-marks.
    const Run named =
        run_cli({u"analyse"_s, upper, u"--sheet"_s, u"期中"_s, u"--full-marks"_s, u"10,10"_s});
    QCOMPARE(named.err, QString());
    QCOMPARE(named.status, 0);
    QCOMPARE(json_of(named.out)[u"totals"_s].toArray(), (QJsonArray{16, 16}));
}

void TstCliSheets::convert_writes_the_score_file() {
    const QString out = m_dir.filePath(u"转换.txt"_s);
    const Run run = run_cli({u"convert"_s, fixture(u"libreoffice-class.xls"_s), u"--out"_s, out});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // Standard output carries just the written path, with native separators, and a line end.
    QCOMPARE(QString::fromUtf8(run.out), QDir::toNativeSeparators(out) + u'\n');
    // These are the same bytes initTestCase analyses, which ties convert and analyse to one
    // format.
    QCOMPARE(read(out), class_score_file());

    // A refused sheet writes nothing and leaves an older file as it was.
    QVERIFY(write(out, "older"));
    // The sheet with merged cells is refused for its empty C3 even though full marks are given.
    const Run refused = run_cli({u"convert"_s, fixture(u"openpyxl-class.xlsx"_s), u"--sheet"_s,
                                 u"合并"_s, u"--out"_s, out, u"--full-marks"_s, u"1,1,1"_s});
    QCOMPARE(refused.status, 2);
    QCOMPARE(read(out), QByteArray("older"));
}

void TstCliSheets::refusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    const QString book = fixture(u"openpyxl-class.xlsx"_s);
    // The path is passed with Qt's slashes, but the message shows it with native separators, so
    // the expected text needs its own copy.
    const QString named = QDir::toNativeSeparators(book);
    QTest::newRow("merged score cells")
        << QStringList{book, u"--sheet"_s, u"合并"_s, u"--full-marks"_s, u"1,1,1"_s}
        << u"成绩表“%1”，工作表“合并”：单元格C3是空的，缺少得分。"_s.arg(named);
    QTest::newRow("a date for a score")
        << QStringList{book, u"--sheet"_s, u"日期和逻辑值"_s, u"--full-marks"_s, u"1,1,1"_s}
        << u"成绩表“%1”，工作表“日期和逻辑值”：单元格C2是日期，不是得分。"_s.arg(named);
    QTest::newRow("no 满分 row, no --full-marks")
        << QStringList{book, u"--sheet"_s, u"期中"_s}
        << u"成绩表“%1”，工作表“期中”：表中没有满分行，请用 --full-marks 给出各题满分，如 "
           u"--full-marks 10,20,30。"_s.arg(named);
    // Two values against three questions: the count has to match, and missing ones are not filled
    // in from the 满分 row.
    QTest::newRow("full marks for another course")
        << QStringList{book, u"--full-marks"_s, u"10,20"_s}
        << u"成绩表“%1”，工作表“一班”：给出的满分值有2个，表中有3题。"_s.arg(named);
    QTest::newRow("no such sheet") << QStringList{book, u"--sheet"_s, u"期末"_s}
                                   << u"成绩表“%1”：工作簿中没有工作表“期末”。"_s.arg(named);
    // The class has five students, so six is the smallest number that must be refused. This
    // message names neither file nor sheet.
    QTest::newRow("more students asked for than the sheet has")
        << QStringList{fixture(u"class.tsv"_s), u"--students"_s, u"6"_s}
        << u"文件只有5名考生的成绩，少于6名。"_s;
}

// The rows leave out the subcommand, which is put in front here. The whole error text is compared,
// with program name and line end, and standard output must stay empty.
void TstCliSheets::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const Run run = run_cli(QStringList{u"analyse"_s} + arguments);
    QCOMPARE(run.status, 2);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, u"quorvel-cli: "_s + error + u'\n');
}

// These rows carry their own subcommand. The files they name are not created, so the arguments
// have to be refused by their form alone.
void TstCliSheets::usage_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("--sheet with a score file")
        << QStringList{u"analyse"_s, u"a.txt"_s, u"--sheet"_s, u"一班"_s};
    QTest::newRow("--full-marks with an empty field")
        << QStringList{u"analyse"_s, u"a.xlsx"_s, u"--full-marks"_s, u"10,,20"_s};
    QTest::newRow("convert without --out") << QStringList{u"convert"_s, u"a.xlsx"_s};
    QTest::newRow("convert of a score file")
        << QStringList{u"convert"_s, u"a.txt"_s, u"--out"_s, u"b.txt"_s};
}

void TstCliSheets::usage_errors() {
    QFETCH(QStringList, arguments);
    const Run run = run_cli(arguments);
    // Status 64 keeps a wrong command line apart from the 2 of a refused sheet.
    QCOMPARE(run.status, 64);
    QVERIFY2(run.err.contains(u"quorvel-cli convert SHEET --out FILE"_s), qPrintable(run.err));
}

void TstCliSheets::report_takes_a_sheet() {
    const QString out = m_dir.filePath(u"报告"_s);
    // The value of --out is a folder here, not a file as for convert, and the test does not create
    // it beforehand.
    const Run run =
        run_cli(QStringList{u"report"_s, fixture(u"class.tsv"_s), u"--out"_s, out, u"--template"_s,
                            QStringLiteral(QUORVEL_APP_DIR "/Quorvel表.docx")} +
                course);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QVERIFY(QFile::exists(out + u"/book1.xlsx"_s));
}

QTEST_GUILESS_MAIN(TstCliSheets)
#include "tst_cli_sheets.moc"
