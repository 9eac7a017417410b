/*
 * Runs the command-line program on score files and compares its exit status, standard output and
 * error text with what is expected. Most tests build the bytes of a file from header(), a line of
 * full marks and student lines, put them into a ScoreFile, pass its path to run_cli() and read the
 * JSON with json_of(). Successful runs end with status 0, refused files with 2 and wrong usage
 * with 64, and the last two must leave standard output empty.
 */
#include "tests/support/command_run.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

// `quorvel-cli analyse` run as a process, the way a script would use it.
class TstCliAnalyse : public QObject {
    Q_OBJECT

  private slots:
    void fixture_gives_the_expected_json();
    // Qt Test calls a slot ending in _data before the slot of the same name, which then runs once
    // for each row; QFETCH reads the columns by name, so the names and types must match in both.
    void students_option_data();
    void students_option();
    void files_of_other_editors_data();
    void files_of_other_editors();
    void unset_values_are_null();
    void unset_extended_figures_are_null_data();
    void unset_extended_figures_are_null();
    void refused_files_data();
    void refused_files();
    void usage_errors_data();
    void usage_errors();
};

namespace {

using Run = CommandRun;

// "试卷各题满分为：" as the score-entry window writes it.
QByteArray header() {
    // Two bytes to a character, 16 for the eight characters; the same text takes 24 in UTF-8,
    // which files_of_other_editors_data() builds for itself.
    return QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA");
}

// The macro must be a string literal, as it is joined to the slash at compile time.
QString fixture(const QString& name) {
    return QStringLiteral(QUORVEL_CLI_FIXTURES "/") + name;
}

// Student lines enough for a file of several megabytes, whose lines the
// reader shares out among threads; line k + 2 of the file has the total
// k % 11 + k % 21. Line `bad_line`, if any, is one that is no student.
QByteArray many_lines(int count, int bad_line = 0) {
    QByteArray lines;
    for (int k = 0; k < count; ++k) {
        if (k + 2 == bad_line)
            lines += "   8, abc,  x\r\n";
        else
            lines += QByteArray::number(k % 11).rightJustified(4) + ',' +
                     QByteArray::number(k % 21).rightJustified(4) + ",  " +
                     QByteArray::number(k + 1) + "\r\n";
    }
    return lines;
}

// Equal JSON, numbers within `tolerance` of each other (figures worked out
// elsewhere, in R, agree to the last few digits only).
bool json_close(const QJsonValue& actual, const QJsonValue& expected, double tolerance) {
    // An expected number is not met by null or by a missing key, which reads as undefined.
    if (expected.isDouble())
        return actual.isDouble() && std::abs(actual.toDouble() - expected.toDouble()) <= tolerance;
    if (expected.isArray()) {
        const QJsonArray a = actual.toArray();
        const QJsonArray e = expected.toArray();
        if (!actual.isArray() || a.size() != e.size())
            return false;
        for (qsizetype i = 0; i < e.size(); ++i)
            if (!json_close(a[i], e[i], tolerance))
                return false;
        return true;
    }
    if (expected.isObject()) {
        const QJsonObject a = actual.toObject();
        const QJsonObject e = expected.toObject();
        // QJsonObject keeps its keys sorted, so the order in the output does not matter here, but
        // a missing or an extra key fails.
        if (!actual.isObject() || a.keys() != e.keys())
            return false;
        for (const QString& key : e.keys())
            if (!json_close(a[key], e[key], tolerance))
                return false;
        return true;
    }
    // Strings, booleans and null have to be equal exactly; an expected null is not met by 0.
    return actual == expected;
}

QJsonObject json_of(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // The warning does not fail the test by itself. The object returned is then empty, and the
    // caller's comparisons fail on it.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qWarning("not a JSON object: %s", qPrintable(error.errorString()));
    return document.object();
}

// A score file in a temporary folder, with the folder kept alive.
class ScoreFile {
  public:
    // The QFile closes when the constructor ends, so the bytes are on disk before the program
    // starts. The object has to live until run_cli() returns, because its folder is deleted with
    // it.
    explicit ScoreFile(const QByteArray& bytes) {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // A name outside ASCII, so each run with such a file also checks that the path reaches the
    // program intact.
    QString path() const { return m_folder.filePath(QStringLiteral("成绩.txt")); }
    QString folder() const { return m_folder.path(); }

  private:
    QTemporaryDir m_folder;
};

} // namespace

// A small class whose every number was worked out independently: doubles at
// full precision (totals of 80.30000000000001), the single-precision median
// as 80.3, tied ranks, blank lines at the end that are no students, and
// quotes and backslashes of the course texts escaped.
void TstCliAnalyse::fixture_gives_the_expected_json() {
    // Gives --time its value after an equals sign and the other options theirs as a separate
    // argument, so both forms are covered.
    const Run run =
        run_cli({QStringLiteral("analyse"), fixture(QStringLiteral("class.txt")),
                 QStringLiteral("--course"), QStringLiteral("高等数学"), QStringLiteral("--class"),
                 QStringLiteral("计算机2301"), QStringLiteral("--teacher"),
                 QStringLiteral("王\"老师\\"), QStringLiteral("--time=2024年6月")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QFile expected_file(fixture(QStringLiteral("class.json")));
    QVERIFY(expected_file.open(QIODevice::ReadOnly));
    const QJsonObject expected = json_of(expected_file.readAll());
    const QJsonObject actual = json_of(run.out);
    // Compared first, because the loop below walks the expected keys and would not notice an extra
    // one in the output.
    QCOMPARE(actual.keys(), expected.keys());
    // The extended figures are R's.
    for (const QString& key : expected.keys())
        QVERIFY2(key == QLatin1String("extended") ? json_close(actual[key], expected[key], 1e-12)
                                                  : actual[key] == expected[key],
                 qPrintable(key + QStringLiteral(": ") +
                            QString::fromUtf8(QJsonDocument(QJsonObject{{key, actual[key]}})
                                                  .toJson(QJsonDocument::Compact))));
    // The median is printed as the shortest text of the float, not of the
    // double the float widens to (80.30000305175781).
    QVERIFY(run.out.contains("\"median\": 80.3,"));
}

void TstCliAnalyse::students_option_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("students");
    QTest::addColumn<QJsonArray>("totals");

    // With the full marks 10 and 20, the totals are 8 + 15 = 23, 10 + 20 = 30 and 6 + 9 = 15. The
    // third field is not a score and does not count.
    const QByteArray three = "   8,  15,  01\r\n  10,  20,  02\r\n   6,   9,  03\r\n";
    QTest::newRow("all lines by default") << three << QStringList() << 3 << QJsonArray{23, 30, 15};
    QTest::newRow("the first N lines")
        << three << QStringList{"--students", "2"} << 2 << QJsonArray{23, 30};
    // The fourth line has no valid score and a byte that is not ASCII, so reading it at all would
    // show.
    QTest::newRow("lines after the first N are not looked at")
        << three + "junk,\xFF\r\n"
        << QStringList{"--students=3"} << 3 << QJsonArray{23, 30, 15};
    QTest::newRow("blank lines at the end are no students")
        << three + "\r\n\n\r\n"
        << QStringList() << 3 << QJsonArray{23, 30, 15};
    // The third field may be empty, but the comma after the second score is there.
    QTest::newRow("LF line ends, no end after the last line")
        << QByteArray("8,15,\n10,20,\n6,9,") << QStringList() << 3 << QJsonArray{23, 30, 15};
    QTest::newRow("a line that is not plain ASCII")
        << QByteArray("   8,  15,  \xA3\xB1\r\n  10,  20,  02\r\n") << QStringList() << 2
        << QJsonArray{23, 30};
    // One total for each k from 0 to 250000; the last is 250000 % 11 + 250000 % 21 = 3 + 16 = 19.
    QJsonArray many_totals;
    for (int k = 0; k < 250001; ++k)
        many_totals.append(k % 11 + k % 21);
    QTest::newRow("a large file cut by --students inside its lines")
        << many_lines(300000, 250003) << QStringList{"--students", "250001"} << 250001
        << many_totals;
}

void TstCliAnalyse::students_option() {
    QFETCH(QByteArray, lines);
    QFETCH(QStringList, options);
    QFETCH(int, students);
    QFETCH(QJsonArray, totals);
    // Two full marks, 10 and 20, so each student line needs two scores.
    const ScoreFile file(header() + "10;20;\r\n" + lines);
    const Run run = run_cli(QStringList{QStringLiteral("analyse"), file.path()} + options);
    QCOMPARE(run.status, 0);
    const QJsonObject json = json_of(run.out);
    QCOMPARE(json[QStringLiteral("student_count")].toInt(), students);
    QCOMPARE(json[QStringLiteral("totals")].toArray(), totals);
}

// UTF-8 files and lone CR line ends, on one thread and (large files) on
// several: all their students are read.
void TstCliAnalyse::files_of_other_editors_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("students");

    // Without a line end, so that each row can add its own kind.
    const QByteArray utf8_header = QStringLiteral("试卷各题满分为：10;20;").toUtf8();
    const QByteArray three = "   8,  15,  01\r\n  10,  20,  02\r\n   6,   9,  03\r\n";
    // replace() changes the array it is called on, so it works on a copy of the constant.
    QTest::newRow("UTF-8") << utf8_header + "\n" + QByteArray(three).replace("\r\n", "\n") << 3;
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + utf8_header + "\r\n" + three << 3;
    QTest::newRow("CR line ends") << header() + "10;20;\r" + QByteArray(three).replace("\r\n", "\r")
                                  << 3;
    // At up to 19 bytes a line this comes to about 6 million bytes, without a single LF to split
    // at.
    QTest::newRow("CR line ends, a large file")
        << header() + "10;20;\r" + many_lines(320000).replace("\r\n", "\r") << 320000;
}

void TstCliAnalyse::files_of_other_editors() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, students);
    const ScoreFile file(bytes);
    const Run run = run_cli({QStringLiteral("analyse"), file.path()});
    // Compared before the status, so that a failure shows the program's own message.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QJsonObject json = json_of(run.out);
    QCOMPARE(json[QStringLiteral("student_count")].toInt(), students);
    const QJsonArray totals = json[QStringLiteral("totals")].toArray();
    QCOMPARE(totals.size(), students);
    // For the large file the count shows that no line was lost or read twice on balance, and the
    // last total that the end is in its place: for 320000 students k is 319999, which gives 9 + 1
    // = 10.
    if (students == 3)
        QCOMPARE(totals, (QJsonArray{23, 30, 15}));
    else
        QCOMPARE(totals.last().toDouble(), double((students - 1) % 11 + (students - 1) % 21));
}

// Two students form no high and low groups: the group means stay unset and
// print as null, while the discrimination reads them as 0.
void TstCliAnalyse::unset_values_are_null() {
    const ScoreFile file(header() + "10;20;\r\n   8,  15,  01\r\n  10,  20,  02\r\n");
    const Run run = run_cli({QStringLiteral("analyse"), file.path()});
    QCOMPARE(run.status, 0);
    const QJsonObject json = json_of(run.out);
    // A default QJsonValue is null; there is one entry for each of the two questions.
    QCOMPARE(json[QStringLiteral("low_mean")].toArray(), (QJsonArray{QJsonValue(), QJsonValue()}));
    QCOMPARE(json[QStringLiteral("high_mean")].toArray(), (QJsonArray{QJsonValue(), QJsonValue()}));
    QCOMPARE(json[QStringLiteral("discrimination")].toArray(), (QJsonArray{0, 0}));
    // The grid holds text that is already formatted, so the zero is compared as a string with its
    // three decimals.
    QCOMPARE(json[QStringLiteral("grid")].toArray()[1].toArray()[5].toString(),
             QStringLiteral("0.000"));
    // JSON has no such numbers. The search covers the whole output, so a new key or text
    // containing these letters would fail it too.
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));
}

// Figures a class cannot have are null, a flag from them is not raised, and
// the list of flags is there even when empty.
void TstCliAnalyse::unset_extended_figures_are_null_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QJsonObject>("extended");
    const QJsonValue null;
    const QJsonArray nulls{null, null};
    // The flags are a list for each question, so this inner list appears once per question in the
    // row below.
    const QJsonArray low{QStringLiteral("low_discrimination")};
    // Without a correlation the flag negative_item_rest must not appear, while low_discrimination
    // is still expected for both questions.
    QTest::newRow("one student") << QByteArray("   8,  15,  01\r\n")
                                 << QJsonObject{
                                        {"item_total_correlation", nulls},
                                        {"item_rest_correlation", nulls},
                                        {"alpha", null},
                                        {"alpha_if_deleted", nulls},
                                        {"sd_total", null},
                                        {"sem", null},
                                        {"skewness_g1", null},
                                        {"kurtosis_g2", null},
                                        {"discrimination_band",
                                         QJsonArray{QStringLiteral("差"), QStringLiteral("差")}},
                                        {"flags", QJsonArray{low, low}}};
    // Both questions together give everyone 16: the totals have no spread,
    // each question's rest is the other question.
    QTest::newRow("all totals equal")
        << QByteArray("   6,  10,  01\r\n   8,   8,  02\r\n  10,   6,  03\r\n   7,   9,  04\r\n")
        << QJsonObject{
               {"item_total_correlation", nulls},
               {"item_rest_correlation", QJsonArray{-1, -1}},
               {"alpha", null},
               {"alpha_if_deleted", nulls},
               {"sd_total", 0},
               {"sem", null},
               {"skewness_g1", null},
               {"kurtosis_g2", null},
               {"discrimination_band", QJsonArray{QStringLiteral("优秀"), QStringLiteral("尚可")}},
               {"flags", QJsonArray{QJsonArray{QStringLiteral("negative_item_rest")},
                                    QJsonArray{QStringLiteral("negative_item_rest")}}}};
}

void TstCliAnalyse::unset_extended_figures_are_null() {
    QFETCH(QByteArray, lines);
    QFETCH(QJsonObject, extended);
    const ScoreFile file(header() + "10;20;\r\n" + lines);
    const Run run = run_cli({QStringLiteral("analyse"), file.path()});
    QCOMPARE(run.status, 0);
    const QJsonObject json = json_of(run.out);
    // The last member, so that every other stays as it was.
    QVERIFY(run.out.trimmed().endsWith("]]}\n}") || run.out.trimmed().endsWith("]]}\r\n}"));
    const QJsonValue actual = json[QStringLiteral("extended")];
    // The tolerance lets a computed -1 be off in its last digits. Null is matched by null alone,
    // which keeps the spread of 0 for four equal totals apart from the unset one of a single
    // student.
    QVERIFY2(json_close(actual, extended, 1e-12),
             QJsonDocument(actual.toObject()).toJson(QJsonDocument::Compact).constData());
    QVERIFY(!run.out.contains("nan") && !run.out.contains("inf"));
}

void TstCliAnalyse::refused_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("message");

    const QByteArray marks = header() + "10;20;\r\n";
    QTest::newRow("empty file") << QByteArray() << QStringList()
                                << QStringLiteral("文件是空的，没有满分值。");
    QTest::newRow("no full marks") << header() + "\r\n  8,\r\n"
                                   << QStringList() << QStringLiteral("第1行：没有满分值。");
    QTest::newRow("ten full marks")
        << header() + "1;1;1;1;1;1;1;1;1;1;\r\n"
        << QStringList() << QStringLiteral("第1行：满分值有10个，最多只能有9个。");
    // The message counts questions from 1 and quotes the mark as it was written.
    QTest::newRow("a full mark of 0")
        << header() + "10;0;\r\n  8,  0,\r\n"
        << QStringList() << QStringLiteral("第1行：第2题的满分值“0”不对。");
    QTest::newRow("undecodable header") << QByteArray("\xFF\xFF;\r\n") << QStringList()
                                        << QStringLiteral("文件含有无法识别的文字（第1行）。");
    // The field is quoted with its leading space, since the text between the commas is “ abc”.
    QTest::newRow("a score that is no number")
        << marks + "   8,  15,  01\r\n   8, abc,  02\r\n"
        << QStringList() << QStringLiteral("第3行：第2题的得分“ abc”不是数字。");
    // A score is a field closed by a comma; the 01 behind the last comma is none, which leaves one
    // score for two questions.
    QTest::newRow("too few scores on a line")
        << marks + "   8,  01\r\n"
        << QStringList() << QStringLiteral("第2行：有1个得分，本课程有2题。");
    // Blank lines are accepted at the end of a file, but here a student follows, so the line is an
    // error.
    QTest::newRow("a blank line among the students")
        << marks + "   8,  15,  01\r\n\r\n  10,  20,  03\r\n"
        << QStringList() << QStringLiteral("第3行：空行，没有得分。");
    QTest::newRow("no student line") << marks + "\r\n\r\n"
                                     << QStringList() << QStringLiteral("文件里没有考生的成绩。");
    QTest::newRow("fewer lines than --students")
        << marks + "   8,  15,  01\r\n  10,  20,  02\r\n"
        << QStringList{"--students", "3"} << QStringLiteral("文件只有2名考生的成绩，少于3名。");
    QTest::newRow("bad lines far into a large file, the first one named")
        << marks + many_lines(300000, 200002) + many_lines(300000, 2) << QStringList()
        << QStringLiteral("第200002行：第2题的得分“ abc”不是数字。");
    // Each score fits a double, whose limit is about 1.8e308, but their sum of 2e308 does not.
    QTest::newRow("totals beyond the double range")
        << header() + "10;10;\r\n1e308,1e308,\r\n"
        << QStringList() << QStringLiteral("成绩的合计超出了数值范围，无法分析。");
}

void TstCliAnalyse::refused_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, options);
    QFETCH(QString, message);
    const ScoreFile file(bytes);
    const Run run = run_cli(QStringList{QStringLiteral("analyse"), file.path()} + options);
    QCOMPARE(run.status, 2);
    // A script that reads standard output must not find half a result there.
    QCOMPARE(run.out, QByteArray());
    // The whole text is compared, so any extra line, such as the usage text, would fail.
    QCOMPARE(run.err, QStringLiteral("quorvel-cli: ") + message + u'\n');
}

void TstCliAnalyse::usage_errors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Messages are looked for inside the error output, not compared with all of it, because the
    // usage text is printed as well.
    QTest::newRow("no score file") << QStringList{"analyse"} << 64 << "no score file given";
    QTest::newRow("two score files")
        << QStringList{"analyse", "a.txt", "b.txt"} << 64 << "more than one score file given";
    QTest::newRow("unknown option")
        << QStringList{"analyse", "a.txt", "--colour", "red"} << 64 << "Unknown option 'colour'.";
    QTest::newRow("--students without a value") << QStringList{"analyse", "a.txt", "--students"}
                                                << 64 << "Missing value after '--students'.";
    // Zero and -3 are below the minimum, 99999999999 is beyond a 32-bit int (2147483647), and the
    // leading space of the last value must not be skipped.
    for (const char* value : {"0", "-3", "abc", "2.5", "99999999999", " 5"})
        QTest::addRow("--students %s", value)
            << QStringList{"analyse", "a.txt", "--students", value} << 64
            << "--students needs a whole number of at least 1";
    // An empty message is contained in any text, so this row and the next check the status and the
    // usage line alone.
    QTest::newRow("unknown command") << QStringList{"analyze", "a.txt"} << 64 << "";
    QTest::newRow("nothing at all") << QStringList() << 64 << "";
    // Not options: the file cannot be read.
    QTest::newRow("missing file") << QStringList{"analyse", "none.txt"} << 2
                                  << "无法打开文件：文件不存在。";
    QTest::newRow("a folder") << QStringList{"analyse", "."} << 2
                              << "无法打开文件：这是一个文件夹。";
}

void TstCliAnalyse::usage_errors() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // In a new, empty folder none.txt is sure to be missing, and the dot names a real folder.
    QVERIFY(QDir::setCurrent(folder.path()));
    const Run run = run_cli(arguments);
    QCOMPARE(run.status, status);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // Status 2 means the arguments were understood and the file was the trouble, so the usage line
    // is asked for with 64 alone.
    if (status == 64)
        QVERIFY2(run.err.contains(QStringLiteral("usage: quorvel-cli analyse SCOREFILE")),
                 qPrintable(run.err));
}

// Supplies a main() without a GUI, so the tests need no display. The moc file has to be included
// below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TstCliAnalyse)
#include "tst_cli_analyse.moc"
