/*
 * Starts the command line program as a separate process for every case and judges it by its exit
 * status, its two output streams and what is left on disk. A case builds its paths under one
 * scratch folder, starts the command through run_cli, and compares the Run it gets back with the
 * folder's entries and with the contents of the written files. The free helpers turn a failure
 * into a value (false, an empty string, -1) and leave the assertion to the case, because a failed
 * QVERIFY returns just from the function it stands in. The scratch folder is the one state the
 * cases use in common, and init replaces it before each data row, so no row sees another's
 * settings or files.
 */
#include "platform/sheet/workbook_reader.h"
#include "platform/word/word_document.h"

#include "tests/support/command_run.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

// `quorvel-cli report` run as a process: the files it writes read back with
// the program's own readers, the names it gives them, where it looks for the
// template, and its refusals with their exit statuses.
class TstCliReport : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls a slot of this name before each test function, and again before each row of a
    // data-driven one.
    void init();
    void writes_every_file();
    // Qt Test pairs a function with its rows by the _data suffix, so the two names must change
    // together.
    void course_names_data();
    void course_names();
    void replaces_older_files();
    void unwritable_target();
    void links_are_replaced();
    void size_limits_data();
    void size_limits();
    void template_lookup_data();
    void template_lookup();
    void refusals_data();
    void refusals();
    void runs_without_a_display();

  private:
    // On success out holds the full path of each written file, in the order of report_files.
    // Messages about files that failed go to err, so a partly failed run fills both.
    struct Run {
        int status = -1;
        QStringList out; // the lines printed
        QString err;
    };
    // limit_kib: a file-size limit (ulimit -f) with SIGXFSZ ignored, as on a
    // disk that fills up; 0 for none.
    Run run_cli(const QStringList& arguments, bool offscreen = true, int limit_kib = 0) const;
    // Puts a path together and creates nothing. A test that needs the folder beforehand has to
    // make it, and refusals counts on "out" being absent.
    QString dir(const QString& name) const { return m_scratch->filePath(name); }

    // Per test: settings, working folder and files of its own.
    std::unique_ptr<QTemporaryDir> m_scratch;
};

namespace {

// The macro must be a string literal set by the build, since it is joined to "/" while compiling.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_CLI_FIXTURES "/") + name;
}

// An unreadable file and an empty one both give an empty array, so compare the result with text
// that is not empty.
QByteArray test_contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening with WriteOnly empties an existing file first. The file is closed when the function
// returns, so a command started afterwards finds the bytes on disk.
bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The order matters: it is the order in which the command prints its paths, and the tests pick
// files by index. 0 is the report, 1 the grades workbook, 2 the histogram workbook, 3 the
// histogram picture and 4 the line chart.
QStringList report_files(const QString& report_name) {
    return {report_name, QStringLiteral("book1.xlsx"), QStringLiteral("book2.xlsx"),
            QStringLiteral("频数分布.bmp"), QStringLiteral("成绩折线.bmp")};
}

// Every entry of the folder, hidden ones too, sorted.
QStringList entries(const QString& folder) {
    // System adds entries a plain listing passes over, such as links that point nowhere, so a
    // leftover of that kind fails the comparison too.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    // The folder's own listing order may differ from QStringList's, so both sides of a comparison
    // go through the same sort.
    names.sort();
    return names;
}

// Works on a copy, so the caller's list keeps the order its indexes rely on.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

// Rows and columns count from 0. A missing cell reads as empty text and cannot be told from a cell
// holding an empty string.
QString text_of(const std::map<CellRef, SavedCell>& cells, int row, int column) {
    const auto cell = cells.find({row, column});
    return cell == cells.end() ? QString() : cell->second.value.text;
}

// A missing cell or one without a number gives -1, which no expected score or count equals. An
// absent cell therefore cannot pass for the 0 of an empty histogram band.
double number_of(const std::map<CellRef, SavedCell>& cells, int row, int column) {
    const auto cell = cells.find({row, column});
    return cell == cells.end() || !cell->second.value.is_number() ? -1 : cell->second.value.number;
}

// The sheet names of a workbook, or nothing when it does not open.
QStringList sheets_of(const QString& path) {
    WorkbookReader reader;
    return reader.open(path) ? reader.sheet_names() : QStringList();
}

// What is wrong with a written file, read as a user's program would; empty
// when it is whole.
QString damage_of(const QString& path) {
    // The file name's ending picks the reader, and a name with neither ending is taken to be a
    // bitmap.
    if (path.endsWith(QStringLiteral(".docx"))) {
        WordDocument document;
        return document.open(path) ? QString() : document.error_string();
    }
    if (path.endsWith(QStringLiteral(".xlsx"))) {
        WorkbookReader reader;
        if (!reader.open(path))
            return reader.error_string();
        // A workbook can open and still have a part that could not be read, so success from open
        // alone is not enough.
        if (!reader.unreadable_part().isEmpty())
            return reader.unreadable_part();
        // Reading the first sheet's cells makes sure the sheet itself is there and not just its
        // name.
        return reader.sheet_names().isEmpty() || !reader.cells(reader.sheet_names()[0])
                   ? QStringLiteral("no sheet")
                   : QString();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    const QByteArray bytes = file.readAll();
    // a bitmap holds its own size at offset 2
    if (bytes.size() < 6 || !bytes.startsWith("BM"))
        return QStringLiteral("not a bitmap");
    // The size is stored lowest byte first: bytes 10 02 01 00 (hex) give 16 + 512 + 65536 = 66064.
    // The quint8 casts keep bytes above 7F from turning negative where char is signed, and the
    // last byte is widened before its shift so that it cannot run into an int's sign bit.
    const quint32 stated = quint8(bytes[2]) | quint8(bytes[3]) << 8 | quint8(bytes[4]) << 16 |
                           quint32(quint8(bytes[5])) << 24;
    // Compared before decoding, so a file cut short is reported with both sizes, whatever a
    // decoder would make of the part that is there.
    if (stated != quint32(bytes.size()))
        return QStringLiteral("%1 of %2 bytes").arg(bytes.size()).arg(stated);
    return QImage::fromData(bytes).isNull() ? QStringLiteral("does not decode") : QString();
}

} // namespace

// Starts the command in the "work" folder with an environment made for the test, waits through
// finish_command and returns what it printed and its status. With a limit the start goes through
// bash, since ulimit is a shell builtin.
TstCliReport::Run TstCliReport::run_cli(const QStringList& arguments, bool offscreen,
                                        int limit_kib) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Settings land inside the scratch folder. They stay out of the user's own, and two runs
    // within one test share them, which template_lookup needs.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_scratch->path());
    // Removed whatever offscreen says, so the command never reaches the desktop of whoever runs
    // the tests.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (offscreen)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    else
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(dir(QStringLiteral("work")));
    // The first argument after the script becomes $0 and the rest "$@", so the command and its
    // arguments pass through without being split or expanded again. An ignored signal stays
    // ignored across exec, so a write past the limit fails with an error instead of killing the
    // process. Because exec replaces the shell, the status is the command's own.
    if (limit_kib > 0)
        process.start(
            QStringLiteral("/bin/bash"),
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("ulimit -f %1; trap '' XFSZ; exec \"$0\" \"$@\"").arg(limit_kib),
                QStringLiteral(QUORVEL_CLI)} +
                arguments);
    else
        process.start(QStringLiteral(QUORVEL_CLI), arguments);
    const CommandRun finished = finish_command(process);
    return {finished.status, finished.out_lines(), finished.err};
}

// Assigning the new folder destroys the previous QTemporaryDir, which deletes its files. "work"
// has to exist before run_cli, which starts the process in it.
void TstCliReport::init() {
    m_scratch = std::make_unique<QTemporaryDir>();
    QVERIFY(m_scratch->isValid());
    // The working folder holds no template.
    QVERIFY(QDir(m_scratch->path()).mkdir(QStringLiteral("work")));
}

// The fixture's five students (totals 80.3, 95, 60, 45.5, 80.3) with a
// two-line cause analysis in GB18030, into a folder three levels deep.
void TstCliReport::writes_every_file() {
    const QString cause = dir(QStringLiteral("原因.txt"));
    // "第一，审题不清；\r\n第二，计算失误。"
    QVERIFY(write_file(cause, QByteArray::fromHex("B5DAD2BBA3ACC9F3CCE2B2BBC7E5A3BB0D0A"
                                                  "B5DAB6FEA3ACBCC6CBE3CAA7CEF3A1A3")));
    // None of the three levels exists yet, so the command has to create them all.
    const QString out = dir(QStringLiteral("a/b/c"));
    // --time is given as one word with "=" and the other options as two, so both spellings are
    // exercised.
    const Run run = run_cli(
        {QStringLiteral("report"), fixture(QStringLiteral("class.txt")), QStringLiteral("--out"),
         out, QStringLiteral("--course"), QStringLiteral("高等数学"), QStringLiteral("--class"),
         QStringLiteral("计算机2301"), QStringLiteral("--teacher"), QStringLiteral("王老师"),
         QStringLiteral("--time=2024年6月"), QStringLiteral("--cause-file"), cause});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    const QStringList names = report_files(QStringLiteral("高等数学Quorvel.docx"));
    QStringList paths;
    for (const QString& name : names)
        paths << QDir(out).filePath(name);
    QCOMPARE(run.out, paths);
    // Nothing else is left in the folder, no work files either.
    QCOMPARE(entries(out), sorted(names));

    WordDocument report;
    QVERIFY2(report.open(paths[0]), qPrintable(report.error_string()));
    // Paragraphs are numbered from 1, so the number of the last one equals paragraph_count().
    const QString course_line = report.paragraph_text(3);
    for (const char16_t* text : {u"高等数学", u"王老师", u"2024年6月"})
        QVERIFY2(course_line.contains(QString::fromUtf16(text)), qPrintable(course_line));
    QVERIFY2(report.paragraph_text(16).contains(QStringLiteral("班级：计算机2301")),
             qPrintable(report.paragraph_text(16)));
    // No --students is given, so the count has to come from the score file's five rows.
    QVERIFY2(report.paragraph_text(16).contains(QStringLiteral("人数： 5")),
             qPrintable(report.paragraph_text(16)));
    const int last = report.paragraph_count();
    // The line break in the cause file ends a paragraph: its two lines become the last two
    // paragraphs, with no carriage return left in the first.
    QCOMPARE(report.paragraph_text(last - 1), QStringLiteral("第一，审题不清；"));
    QCOMPARE(report.paragraph_text(last), QStringLiteral("第二，计算失误。"));

    // The pictures at the sizes of the window's picture boxes, and the
    // report's picture is the histogram itself.
    const QImage histogram(paths[3]);
    const QImage line_chart(paths[4]);
    QCOMPARE(histogram.size(), QSize(295, 190));
    QCOMPARE(line_chart.size(), QSize(294, 180));
    const QImage in_report =
        QImage::fromData(report.package().part(QStringLiteral("word/media/image1.png")));
    QVERIFY(!in_report.isNull());
    // Images of different formats never compare equal, so both are brought to RGB32 and just their
    // pixels count.
    QCOMPARE(in_report.convertToFormat(QImage::Format_RGB32),
             histogram.convertToFormat(QImage::Format_RGB32));

    WorkbookReader grades;
    QVERIFY2(grades.open(paths[1]), qPrintable(grades.error_string()));
    QCOMPARE(grades.sheet_names(), QStringList{QStringLiteral("计算机2301成绩表")});
    const auto grade_cells = grades.cells(QStringLiteral("计算机2301成绩表"));
    QVERIFY(grade_cells);
    // Row 1 holds the first student and row 5 the fifth, with the number in column 0 and the total
    // in column 1. Row 2 is thus the 95 and row 4 the 45.5, and row 6 must be absent, as there is
    // no sixth student.
    QCOMPARE(text_of(*grade_cells, 1, 0), QStringLiteral("01"));
    QCOMPARE(text_of(*grade_cells, 5, 0), QStringLiteral("05"));
    QCOMPARE(number_of(*grade_cells, 2, 1), 95.0);
    QCOMPARE(number_of(*grade_cells, 4, 1), 45.5);
    QVERIFY(!grade_cells->contains({6, 0}));

    WorkbookReader chart;
    QVERIFY2(chart.open(paths[2]), qPrintable(chart.error_string()));
    const auto chart_cells = chart.cells(QStringLiteral("直方图"));
    QVERIFY(chart_cells);
    // Bands are ten points wide and stand in columns 1 to 10: 45.5 falls in column 5, 60 in column
    // 7, both 80.3 in column 9 and 95 in column 10. The 60 shows that a score on a boundary counts
    // in the band it opens.
    const std::array<double, 10> bands = {0, 0, 0, 0, 1, 0, 1, 0, 2, 1};
    for (int band = 1; band <= 10; ++band)
        QCOMPARE(number_of(*chart_cells, 1, band), bands[std::size_t(band - 1)]);
    QVERIFY(chart.chart(QStringLiteral("直方图")));
}

// The report is named as the save dialog suggests, and always inside the folder.
void TstCliReport::course_names_data() {
    QTest::addColumn<QString>("course");
    QTest::addColumn<QString>("file_name");

    QTest::newRow("a slash") << QStringLiteral("数学/物理")
                             << QStringLiteral("数学_物理Quorvel.docx");
    // Each slash becomes "_", and so does a dot at the very start; later dots stay. "../../x"
    // therefore turns into "_._.._x", which no longer holds a path step.
    QTest::newRow("a way up and out")
        << QStringLiteral("../../x") << QStringLiteral("_._.._xQuorvel.docx");
    QTest::newRow("characters a file name cannot hold")
        << QStringLiteral("a\\b:c*d?e\"f<g>h|i") << QStringLiteral("a_b_c_d_e_f_g_h_iQuorvel.docx");
    QTest::newRow("control characters")
        << QStringLiteral("甲\t乙\x7f") << QStringLiteral("甲_乙_Quorvel.docx");
    QTest::newRow("a leading dash") << QStringLiteral("-rf") << QStringLiteral("_rfQuorvel.docx");
    QTest::newRow("a leading dot")
        << QStringLiteral(".hidden") << QStringLiteral("_hiddenQuorvel.docx");
    // An empty course gives the same name as leaving --course out.
    QTest::newRow("no course") << QString() << QStringLiteral("Quorvel.docx");
    // One name holds 255 bytes: the course is cut at a character so that
    // "Quorvel.docx" (12 bytes) still fits.
    QTest::newRow("a long course of three-byte characters")
        << QString(90, u'数') << QString(81, u'数') + QStringLiteral("Quorvel.docx");
    // 243 / 4 is 60.75, so 60 characters stay and three bytes go unused. Each of these characters
    // takes two QChars, so a cut counted in QChars could split one.
    QTest::newRow("a long course of four-byte characters")
        << QString::fromUtf8(QByteArray("\xf0\x9d\x94\xb8").repeated(70))
        << QString::fromUtf8(QByteArray("\xf0\x9d\x94\xb8").repeated(60)) +
               QStringLiteral("Quorvel.docx");
    QTest::newRow("a long course of letters")
        << QString(300, u'a') << QString(243, u'a') + QStringLiteral("Quorvel.docx");
}

void TstCliReport::course_names() {
    QFETCH(QString, course);
    QFETCH(QString, file_name);
    const QString out = dir(QStringLiteral("out"));
    const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                             QStringLiteral("--out"), out, QStringLiteral("--course"), course});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(entries(out), sorted(report_files(file_name)));
    // value(0) gives an empty string when nothing was printed, so the comparison fails instead of
    // reading past the list.
    QCOMPARE(run.out.value(0), QDir(out).filePath(file_name));
    // Just the file name is altered: inside the report the course keeps its slash.
    if (course == QStringLiteral("数学/物理")) {
        WordDocument report;
        QVERIFY(report.open(QDir(out).filePath(file_name)));
        QVERIFY(report.paragraph_text(3).contains(course));
    }
}

// Files of those names, whatever they hold, give way to the new ones; so do
// the files of an earlier run.
void TstCliReport::replaces_older_files() {
    const QString out = dir(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QStringList names = report_files(QStringLiteral("英语Quorvel.docx"));
    for (const QString& name : names)
        QVERIFY(write_file(QDir(out).filePath(name), "old"));
    // The first pass replaces the "old" files and the second those of the first pass. The class
    // name, found in the sheet name and in the report, tells which run wrote a file.
    for (const QString& class_name : {QStringLiteral("一班"), QStringLiteral("二班")}) {
        const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                                 QStringLiteral("--out"), out, QStringLiteral("--course"),
                                 QStringLiteral("英语"), QStringLiteral("--class"), class_name});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(run.out.size(), 5);
        QCOMPARE(entries(out), sorted(names));
        QCOMPARE(sheets_of(QDir(out).filePath(names[1])),
                 QStringList{class_name + QStringLiteral("成绩表")});
        QCOMPARE(sheets_of(QDir(out).filePath(names[2])), QStringList{QStringLiteral("直方图")});
        WordDocument report;
        QVERIFY(report.open(QDir(out).filePath(names[0])));
        QVERIFY(report.paragraph_text(16).contains(class_name));
        QVERIFY(!QImage(QDir(out).filePath(names[3])).isNull());
        QVERIFY(!QImage(QDir(out).filePath(names[4])).isNull());
    }
}

// A name taken by a folder cannot be written: the message names the file,
// the status is 1, and the other files are written all the same.
void TstCliReport::unwritable_target() {
    const QString out = dir(QStringLiteral("out"));
    // The folder is given something inside, so the last check can show that the command neither
    // removed nor emptied it.
    QVERIFY(QDir().mkpath(QDir(out).filePath(QStringLiteral("book1.xlsx/inside"))));
    const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                             QStringLiteral("--out"), out});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir(out).filePath(QStringLiteral("book1.xlsx"))),
             qPrintable(run.err));
    QCOMPARE(run.out.size(), 4);
    QVERIFY(!run.out.contains(QDir(out).filePath(QStringLiteral("book1.xlsx"))));
    // The folder counts as the entry book1.xlsx, so the full list of five names still matches
    // although four files were written.
    QCOMPARE(entries(out), sorted(report_files(QStringLiteral("Quorvel.docx"))));
    QCOMPARE(entries(QDir(out).filePath(QStringLiteral("book1.xlsx"))),
             QStringList{QStringLiteral("inside")});
}

// Links planted under the files' names are replaced by the new files; the
// files they point at stay as they were.
void TstCliReport::links_are_replaced() {
    const QString out = dir(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString victim = dir(QStringLiteral("victim"));
    QVERIFY(write_file(victim, "someone else's file"));
    const QStringList names = report_files(QStringLiteral("英语Quorvel.docx"));
    for (const QString& name : names)
        QVERIFY(QFile::link(victim, QDir(out).filePath(name)));
    const Run run =
        run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                 QStringLiteral("--out"), out, QStringLiteral("--course"), QStringLiteral("英语")});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(test_contents(victim), QByteArray("someone else's file"));
    for (const QString& name : names) {
        const QFileInfo written(QDir(out).filePath(name));
        // isFile follows a link to its target, so it would also hold for a link left in place;
        // isSymLink rules that out.
        QVERIFY2(!written.isSymLink() && written.isFile(), qPrintable(name));
        QVERIFY2(damage_of(written.filePath()).isEmpty(), qPrintable(name));
    }
    QCOMPARE(entries(out), sorted(names));
}

// Under a file-size limit the command lists only complete files, says which
// ones it could not write and why, exits 1, and leaves no work files behind.
void TstCliReport::size_limits_data() {
    QTest::addColumn<int>("limit_kib");
    // The steps run from a few KiB up to 400, so that files of different sizes meet the limit at
    // different points.
    for (int limit : {4, 8, 12, 40, 100, 150, 160, 400})
        QTest::addRow("%d KiB", limit) << limit;
}

void TstCliReport::size_limits() {
    QFETCH(int, limit_kib);
    const QString out = dir(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                             QStringLiteral("--out"), out},
                            true, limit_kib);
    QVERIFY2(run.status == 0 || run.status == 1, qPrintable(run.err));
    const QStringList names = report_files(QStringLiteral("Quorvel.docx"));
    QStringList listed;
    // Which files fit is not fixed here. The command's own output sorts them: a printed path must
    // hold a whole file, and an unprinted one must not exist and must be named in err, followed by
    // a full-width colon.
    for (const QString& name : names) {
        const QString path = QDir(out).filePath(name);
        if (run.out.contains(path)) {
            listed << name;
            QVERIFY2(damage_of(path).isEmpty(), qPrintable(name + u' ' + damage_of(path)));
        } else {
            QVERIFY2(!QFileInfo::exists(path), qPrintable(name));
            QVERIFY2(run.err.contains(path + QStringLiteral("：")), qPrintable(run.err));
        }
    }
    // Status 0 is right just when all five files are listed; a single one missing makes it 1.
    QCOMPARE(run.status, listed.size() == names.size() ? 0 : 1);
    if (listed.size() < names.size())
        QVERIFY2(run.err.contains(QStringLiteral("磁盘空间不足")), qPrintable(run.err));
    // A picture that did not fit must be reported as lack of space, not as a failure to encode it.
    QVERIFY2(!run.err.contains(QStringLiteral("图片无法编码")), qPrintable(run.err));
    QCOMPARE(entries(out), sorted(listed));
}

// The program's own order: the registered installation folder, then the
// working folder, both before the folder of the command. A broken template
// shows which one was taken: the report is not written, the message names
// that template, and the other files are written.
void TstCliReport::template_lookup_data() {
    QTest::addColumn<QStringList>("broken_in"); // folders given a broken template
    QTest::addColumn<QString>("taken");

    QTest::newRow("the installation folder comes first")
        << QStringList{QStringLiteral("installed"), QStringLiteral("work")}
        << QStringLiteral("installed");
    // The installation folder is still registered in this row but holds no template, so the search
    // has to move on from it.
    QTest::newRow("the working folder before the command's folder")
        << QStringList{QStringLiteral("work")} << QStringLiteral("work");
}

void TstCliReport::template_lookup() {
    QFETCH(QStringList, broken_in);
    QFETCH(QString, taken);
    const QString installed = dir(QStringLiteral("installed"));
    QVERIFY(QDir().mkpath(installed));
    // A process of its own stores the folder in the settings, and the report run below reads it
    // from there.
    QCOMPARE(run_cli({QStringLiteral("register-folder"), installed}).status, 0);
    // The content starts as a zip archive does, which is what a .docx is, but cannot be opened as
    // one. The file is therefore found and then fails to load, and the message gives its path
    // away.
    for (const QString& folder : broken_in)
        QVERIFY(write_file(QDir(dir(folder)).filePath(QStringLiteral("Quorvel表.docx")),
                           "PK\x03\x04 broken"));
    const QString out = dir(QStringLiteral("out"));
    const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                             QStringLiteral("--out"), out});
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QDir(dir(taken)).filePath(QStringLiteral("Quorvel表.docx"))),
             qPrintable(run.err));
    QCOMPARE(run.out.size(), 4);
    QVERIFY(!QFile::exists(QDir(out).filePath(QStringLiteral("Quorvel.docx"))));
}

// Inputs and options that stop the command before it writes anything.
void TstCliReport::refusals_data() {
    // After "report"; SCORES, EMPTY, OUT and WORK stand for the fixture, an
    // empty file, the output folder and the working folder.
    QTest::addColumn<QStringList>("arguments");
    // The rows expect 2 when an input file or its contents are refused and 64 when the command
    // line itself is wrong.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    const QStringList run = {QStringLiteral("SCORES"), QStringLiteral("--out"),
                             QStringLiteral("OUT")};
    QTest::newRow("a template given that is not there")
        << run + QStringList{QStringLiteral("--template"), QStringLiteral("/nonexistent")} << 2
        << QStringLiteral("找不到报告模板“/nonexistent”。");
    // That the path exists is not enough; the template has to be a file.
    QTest::newRow("a folder given as the template")
        << run + QStringList{QStringLiteral("--template"), QStringLiteral("WORK")} << 2
        << QStringLiteral("找不到报告模板");
    QTest::newRow("a refused score file")
        << QStringList{QStringLiteral("EMPTY"), QStringLiteral("--out"), QStringLiteral("OUT")} << 2
        << QStringLiteral("文件是空的，没有满分值。");
    // A relative name is looked up from "work", which init leaves empty.
    QTest::newRow("a missing score file")
        << QStringList{QStringLiteral("none.txt"), QStringLiteral("--out"), QStringLiteral("OUT")}
        << 2 << QStringLiteral("无法打开文件：文件不存在。");
    QTest::newRow("more students asked for than the file has")
        << run + QStringList{QStringLiteral("--students"), QStringLiteral("6")} << 2
        << QStringLiteral("文件只有5名考生的成绩，少于6名。");
    QTest::newRow("a cause file that is not there")
        << run + QStringList{QStringLiteral("--cause-file"), QStringLiteral("none.txt")} << 2
        << QStringLiteral("未能读取原因分析“none.txt”");
    QTest::newRow("no --out") << QStringList{QStringLiteral("SCORES")} << 64
                              << QStringLiteral("没有给出输出文件夹（--out DIR）");
    QTest::newRow("an empty --out")
        << QStringList{QStringLiteral("SCORES"), QStringLiteral("--out=")} << 64
        << QStringLiteral("没有给出输出文件夹（--out DIR）");
    QTest::newRow("--template without a value")
        << run + QStringList{QStringLiteral("--template")} << 64
        << QStringLiteral("Missing value after '--template'.");
    QTest::newRow("no score file") << QStringList{QStringLiteral("--out"), QStringLiteral("OUT")}
                                   << 64 << QStringLiteral("no score file given");
    QTest::newRow("--students 0")
        << run + QStringList{QStringLiteral("--students"), QStringLiteral("0")} << 64
        << QStringLiteral("--students needs a whole number of at least 1");
    QTest::newRow("an unknown option") << run + QStringList{QStringLiteral("--colour=red")} << 64
                                       << QStringLiteral("Unknown option 'colour'.");
}

void TstCliReport::refusals() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString empty = dir(QStringLiteral("empty.txt"));
    QVERIFY(write_file(empty, QByteArray()));
    const QString out = dir(QStringLiteral("out"));
    for (QString& argument : arguments) {
        argument.replace(QStringLiteral("SCORES"), fixture(QStringLiteral("class.txt")));
        argument.replace(QStringLiteral("EMPTY"), empty);
        argument.replace(QStringLiteral("OUT"), out);
        argument.replace(QStringLiteral("WORK"), dir(QStringLiteral("work")));
    }
    const Run run = run_cli(QStringList{QStringLiteral("report")} + arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QStringList());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Compares two truth values: the usage line must appear with status 64 and must be absent with
    // status 2.
    QCOMPARE(run.err.contains(QStringLiteral("quorvel-cli report SCOREFILE --out DIR")),
             status == 64);
    // Not even the output folder may be created, so the checks have to come before the command
    // makes it.
    QVERIFY(!QFileInfo::exists(out));
}

// Without a platform chosen and without a display the command still draws.
void TstCliReport::runs_without_a_display() {
    // With false, run_cli removes QT_QPA_PLATFORM as well as both display variables, so the
    // command has to settle on a way to draw by itself.
    const QString out = dir(QStringLiteral("out"));
    const Run run = run_cli({QStringLiteral("report"), fixture(QStringLiteral("class.txt")),
                             QStringLiteral("--out"), out},
                            false);
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(QImage(QDir(out).filePath(QStringLiteral("频数分布.bmp"))).size(), QSize(295, 190));
}

// The test process needs no GUI application object, as it just reads images and documents. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TstCliReport)
#include "tst_cli_report.moc"
