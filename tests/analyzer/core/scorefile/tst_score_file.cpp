/*
 * Pins down the score file format byte by byte and what happens when reading or saving goes wrong.
 * Most tests are tables of rows: the writer's rows compare exact bytes, while the reader's rows
 * are parsed once with the default options and then again in small runs of lines, which must give
 * the same data or the same error. The disk tests each work in a temporary folder of their own and
 * look at its file names afterwards, so that leftovers show. Expected scores are listed student by
 * student, whereas the reader stores them by question, and scores_of() turns one into the other.
 */
#include "analyzer/core/scorefile/score_file.h"

#include "common/gbk_codec.h"

#include "tests/support/file_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

using namespace quorvel;

using Scores = QList<QList<double>>;

// The score file's writer, reader and save.
class TstScoreFile : public QObject {
    Q_OBJECT

  private slots:
    void writer_data();
    void writer();
    void student_numbers_have_at_least_two_digits();
    void reader_data();
    void reader();
    void refused_files_data();
    void refused_files();
    void round_trip_data();
    void round_trip();
    void read_from_disk();
    void read_failures_data();
    void read_failures();
    void size_limit();
    void large_file_read_whole();
    void save_writes_and_replaces();
    void save_failures_data();
    void save_failures();
    void failed_write_keeps_the_old_file_data();
    void failed_write_keeps_the_old_file();
    void save_replaces_a_link();
};

namespace {

using test_files::contents;
using test_files::file_names;
using test_files::write_file;

// "试卷各题满分为：" as code page 936 writes it.
QByteArray header_bytes() {
    // Eight characters of two bytes each, spelled out so that the expected bytes do not depend on
    // encode_gb18030(). The last pair is the full-width colon, after which the full marks begin.
    return QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA");
}

// A file given as text, the way a Chinese Windows editor would save it.
QByteArray gbk(const QString& text) {
    return encode_gb18030(text);
}

// The reader keeps one column per question with students counted from 1, so element 0 is passed
// over. The result has one list per student, and is empty when there are none.
Scores scores_of(const ScoreFileData& data) {
    Scores scores(data.students);
    for (const std::vector<double>& column : data.columns) {
        for (int i = 1; i <= data.students; ++i)
            scores[i - 1].append(column[std::size_t(i)]);
    }
    return scores;
}

// The student lines one to a run, or a few to a run, so that they are read on
// the thread pool.
ScoreParseOptions in_runs_of(qsizetype bytes) {
    ScoreParseOptions options;
    // A student line such as "   8,  15,  01" with its CR LF takes 16 bytes, so a size of 1 is
    // less than any line, while 40 is more than two of these.
    options.chunk_bytes = bytes;
    return options;
}

} // namespace

void TstScoreFile::writer_data() {
    QTest::addColumn<QStringList>("full_marks");
    QTest::addColumn<QList<QStringList>>("students");
    QTest::addColumn<QByteArray>("expected");

    // A full mark is followed by a semicolon, a score is padded with blanks on the left to four
    // characters and followed by a comma, and the student's number comes last behind two blanks.
    QTest::newRow("two questions, two students")
        << QStringList{"10", "20"} << QList<QStringList>{{"8", "15"}, {"10", "20"}}
        << header_bytes() + "10;20;\r\n   8,  15,  01\r\n  10,  20,  02\r\n";
    QTest::newRow("three questions")
        << QStringList{"10", "20", "30"}
        << QList<QStringList>{{"8", "15", "27"}, {"10", "20", "30"}}
        << header_bytes() + "10;20;30;\r\n   8,  15,  27,  01\r\n  10,  20,  30,  02\r\n";
    QTest::newRow("100 takes one space") << QStringList{"100"} << QList<QStringList>{{"100"}}
                                         << header_bytes() + "100;\r\n 100,  01\r\n";
    // The width of four is a minimum: "100.5" has five characters and is neither cut nor padded.
    QTest::newRow("longer text written whole")
        << QStringList{"120"} << QList<QStringList>{{"100.5"}}
        << header_bytes() + "120;\r\n100.5,  01\r\n";
    // Texts are not turned into numbers and back, so the leading zero of "085" and the last zero
    // of "12.50" survive.
    QTest::newRow("texts as typed")
        << QStringList{" 10", "12.50"} << QList<QStringList>{{"085", "8.50"}}
        << header_bytes() + " 10;12.50;\r\n 085,8.50,  01\r\n";
    QTest::newRow("no student entered yet")
        << QStringList{"10", "20"} << QList<QStringList>{} << header_bytes() + "10;20;\r\n";
}

void TstScoreFile::writer() {
    QFETCH(QStringList, full_marks);
    QFETCH(QList<QStringList>, students);
    QFETCH(QByteArray, expected);
    QCOMPARE(score_file_bytes(full_marks, students), expected);
}

void TstScoreFile::student_numbers_have_at_least_two_digits() {
    const QList<QStringList> students(100, QStringList{"1"});
    const QList<QByteArray> lines = score_file_bytes({"5"}, students).split('\n');
    QCOMPARE(lines.size(), 102); // header, 100 students, nothing after the last CR LF
    QCOMPARE(lines[1], QByteArray("   1,  01\r"));
    QCOMPARE(lines[10], QByteArray("   1,  10\r"));
    // The number has two fixed blanks before it instead of a fixed width, so 100 makes the line
    // one character longer. The CR stays because the split is at LF.
    QCOMPARE(lines[100], QByteArray("   1,  100\r"));
    QCOMPARE(lines[101], QByteArray());
}

void TstScoreFile::reader_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");
    // This is the size of the course, not of the file: a file may hold fewer students and still be
    // read.
    QTest::addColumn<int>("students");
    QTest::addColumn<QStringList>("full_marks");
    QTest::addColumn<Scores>("scores");

    const QByteArray header = header_bytes();
    QTest::newRow("complete") << header + "10;20;\r\n   8,  15,  01\r\n  10,  20,  02\r\n"
                              << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};

    QByteArray partial = header + "10;20;30;\r\n";
    Scores partial_scores;
    for (int k = 1; k <= 12; ++k) {
        // The first line is "1,1.5,29,  1": scores without padding and a student number of one
        // digit have to be read as well.
        partial +=
            QStringLiteral("%1,%2,%3,  %4\r\n").arg(k).arg(k + 0.5).arg(30 - k).arg(k).toLatin1();
        partial_scores.append({double(k), k + 0.5, double(30 - k)});
    }
    QTest::newRow("12 of 30 students")
        << partial << 3 << 30 << QStringList{"10", "20", "30"} << partial_scores;

    // The place of the line decides whose scores they are; the number at its end does not.
    QTest::newRow("student numbers out of order")
        << header + "10;20;\r\n   8,  15,  02\r\n  10,  20,  01\r\n"
        << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    QTest::newRow("LF line ends") << header + "10;20;\n   8,  15,  01\n  10,  20,  02\n"
                                  << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    QTest::newRow("mixed line ends")
        << header + "10;20;\n   8,  15,  01\r\n  10,  20,  02\n"
        << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    QTest::newRow("CR line ends") << header + "10;20;\r   8,  15,  01\r  10,  20,  02\r" << 2 << 2
                                  << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    QTest::newRow("CR, LF and CR LF in one file")
        << header + "10;20;\r   8,  15,  01\n   9,  16,  02\r\n  10,  20,  03\r\r\n"
        << 2 << 3 << QStringList{"10", "20"} << Scores{{8, 15}, {9, 16}, {10, 20}};
    QTest::newRow("UTF-8 from a Linux editor")
        << QStringLiteral("试卷各题满分为：10;20;\n   8,  15,  01\n").toUtf8() << 2 << 2
        << QStringList{"10", "20"} << Scores{{8, 15}};
    QTest::newRow("UTF-8 with byte-order mark")
        << "\xEF\xBB\xBF" + QStringLiteral("试卷各题满分为：10;20;\r\n   8,  15,  01\r\n").toUtf8()
        << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}};
    QTest::newRow("byte-order mark before a header without colon")
        << QByteArray("\xEF\xBB\xBF"
                      "10;20;\r\n   8,  15,  01\r\n")
        << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}};
    QTest::newRow("no line end after the last line")
        << header + "10;20;\r\n   8,  15,  01\r\n  10,  20,  02" << 2 << 2
        << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    // Empty lines are accepted only behind the last student; one between two students is refused
    // in refused_files_data().
    QTest::newRow("empty lines at the end")
        << header + "10;20;\r\n   8,  15,  01\r\n\r\n\n\r\n"
        << 2 << 30 << QStringList{"10", "20"} << Scores{{8, 15}};
    // The course has two students, so reading ends after two lines, and neither the junk nor the
    // undecodable bytes behind them matter.
    QTest::newRow("lines after the last student not read")
        << header + "10;20;\r\n   8,  15,  01\r\n  10,  20,  02\r\n\r\njunk\r\n\xFF\xFF\r\n"
        << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}, {10, 20}};
    // Minus zero equals the expected 0, since the numbers are compared with ==.
    QTest::newRow("typed forms read as numbers")
        << header + "100;10;\r\n 085,8.50,  01\r\n1e1,-0,  02\r\n"
        << 2 << 2 << QStringList{"100", "10"} << Scores{{85, 8.5}, {10, 0}};
    QTest::newRow("blanks around scores") << header + "10;20;\r\n\t 7 ,8   ,  01\r\n"
                                          << 2 << 2 << QStringList{"10", "20"} << Scores{{7, 8}};
    // What follows the last comma is the student number and may be empty, but the comma itself is
    // needed to close the last score.
    QTest::newRow("no student number") << header + "10;20;\r\n   8,  15,\r\n"
                                       << 2 << 2 << QStringList{"10", "20"} << Scores{{8, 15}};
    QTest::newRow("no students yet") << header + "10;20;\r\n"
                                     << 2 << 30 << QStringList{"10", "20"} << Scores{};
    QTest::newRow("header without colon") << QByteArray("10;20;\r\n   8,  15,  01\r\n") << 2 << 2
                                          << QStringList{"10", "20"} << Scores{{8, 15}};
    QTest::newRow("other text before the colon")
        << gbk(QStringLiteral("满分：10;20;\r\n")) << 2 << 2 << QStringList{"10", "20"} << Scores{};
    QTest::newRow("text after the last semicolon ignored")
        << header + "10;20;30\r\n"
        << 2 << 2 << QStringList{"10", "20"} << Scores{};
    QTest::newRow("full marks kept as typed") << header + " 10;12.50;\r\n"
                                              << 2 << 2 << QStringList{" 10", "12.50"} << Scores{};
    // All three texts are returned, yet a student line still has two scores, because the course's
    // number of questions decides.
    QTest::newRow("more full marks than questions")
        << header + "10;20;30;\r\n   8,  15,  01\r\n"
        << 2 << 2 << QStringList{"10", "20", "30"} << Scores{{8, 15}};
    // Neither "abc" nor the empty text is refused, since both stand behind the course's two
    // questions.
    QTest::newRow("full marks beyond the questions not checked")
        << header + "10;20;abc;;\r\n"
        << 2 << 2 << QStringList{"10", "20", "abc", ""} << Scores{};
    // 32767 + 0.4 rounds back to 32767 and so stays within the limit, although the plain sum is
    // above it.
    QTest::newRow("total rounded after each addition")
        << header + "32767;0.4;\r\n"
        << 2 << 2 << QStringList{"32767", "0.4"} << Scores{};
    // 32766.5 lies halfway and goes to the even 32766. The same half added to 32767 goes to 32768
    // and is refused below.
    QTest::newRow("half rounds to even in the total")
        << header + "32766;0.5;\r\n"
        << 2 << 2 << QStringList{"32766", "0.5"} << Scores{};
    QTest::newRow("euro sign as code page 936 writes it")
        << QByteArray::fromHex("80A3BA") + "10;20;\r\n"
        << 2 << 2 << QStringList{"10", "20"} << Scores{};
}

void TstScoreFile::reader() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);
    QFETCH(int, students);
    QFETCH(QStringList, full_marks);
    QFETCH(Scores, scores);

    // The default options come first; the loop below repeats the parse with forced run sizes.
    const ScoreFileRead read = parse_score_file(bytes, questions, students);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.error, QString());
    QCOMPARE(read.data.full_mark_texts, full_marks);
    QCOMPARE(scores_of(read.data), scores);

    // Read on the thread pool in runs of lines, the same.
    for (const qsizetype run : {1, 40}) {
        const ScoreFileRead runs = parse_score_file(bytes, questions, students, in_runs_of(run));
        QVERIFY2(runs.ok, qPrintable(runs.error));
        QCOMPARE(runs.data.full_mark_texts, full_marks);
        QCOMPARE(runs.data.students, int(scores.size()));
        // Each column must be as long as the students really read, plus the unused element 0: with
        // 12 of 30 students that is 13, not 31.
        for (const std::vector<double>& column : runs.data.columns)
            QCOMPARE(column.size(), std::size_t(scores.size()) + 1);
        QCOMPARE(scores_of(runs.data), scores);
    }
}

void TstScoreFile::refused_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");

    const QByteArray header = header_bytes();
    const QByteArray four =
        header + "10;20;30;40;\r\n" + "1,2,3,4,  01\r\n" + "1,2,3,4,  02\r\n" + "1,2,3,4,  03\r\n";

    QTest::newRow("empty file") << QByteArray() << 2 << QStringLiteral("文件是空的，没有满分值。")
                                << 0;
    QTest::newRow("only line ends")
        << QByteArray("\r\n\r\n") << 2 << QStringLiteral("第1行：没有满分值，本课程有2题。") << 1;
    QTest::newRow("only CR") << QByteArray("\r\r\r") << 2
                             << QStringLiteral("第1行：没有满分值，本课程有2题。") << 1;
    QTest::newRow("eleven full marks")
        << header + "1;2;3;4;5;6;7;8;9;10;11;\r\n"
        << 2 << QStringLiteral("第1行：满分值有11个，最多只能有10个。") << 1;
    // The count is checked before the values: a single message gives the number, not a thousand
    // missing marks.
    QTest::newRow("header of 1000 semicolons")
        << header + QByteArray(1000, ';') + "\r\n"
        << 2 << QStringLiteral("第1行：满分值有1000个，最多只能有10个。") << 1;
    QTest::newRow("fewer full marks than questions")
        << header + "10;20;30;\r\n"
        << 4 << QStringLiteral("第1行：本课程有4题，文件只有3个满分值。") << 1;
    QTest::newRow("zero full mark") << header + "10;0;\r\n"
                                    << 2 << QStringLiteral("第1行：第2题的满分值“0”不对。") << 1;
    QTest::newRow("zero written 0.00")
        << header + "0.00;20;\r\n"
        << 2 << QStringLiteral("第1行：第1题的满分值“0.00”不对。") << 1;
    // 1e-400 is too small for a double and counts as zero, so it is a wrong value. 1e400 further
    // down is too large and counts as no number at all, hence the other message.
    QTest::newRow("too small to be above 0")
        << header + "10;1e-400;\r\n"
        << 2 << QStringLiteral("第1行：第2题的满分值“1e-400”不对。") << 1;
    QTest::newRow("negative full mark")
        << header + "10;-5;\r\n"
        << 2 << QStringLiteral("第1行：第2题的满分值“-5”不对。") << 1;
    QTest::newRow("full mark not a number")
        << gbk(QStringLiteral("试卷各题满分为：10;10分;\r\n")) << 2
        << QStringLiteral("第1行：第2题的满分值“10分”不是数字。") << 1;
    QTest::newRow("empty full mark") << header + "10; ;\r\n"
                                     << 2 << QStringLiteral("第1行：缺少第2题的满分值。") << 1;
    QTest::newRow("full mark beyond the double range")
        << header + "1e400;10;\r\n"
        << 2 << QStringLiteral("第1行：第1题的满分值“1e400”不是数字。") << 1;
    // A quoted text is cut after 12 characters and ends in an ellipsis, which keeps the message
    // short whatever the file holds.
    QTest::newRow("long text quoted short")
        << header + "abcdefghijklmnopqrstuvwxyz;10;\r\n"
        << 2 << QStringLiteral("第1行：第1题的满分值“abcdefghijkl…”不是数字。") << 1;
    // 32767 + 0.5 lies halfway between two whole numbers and rounds to the even 32768, one above
    // the limit.
    QTest::newRow("total over 32767")
        << header + "32767;0.5;\r\n"
        << 2 << QStringLiteral("第1行：各题满分值的合计超过了32767。") << 1;
    // 20000 + 12767 is exactly 32767 and still allowed; the third mark takes it over.
    QTest::newRow("total over 32767 at the last question")
        << header + "20000;12767;1;\r\n"
        << 3 << QStringLiteral("第1行：各题满分值的合计超过了32767。") << 1;
    // The text behind the last comma is taken as the student number, so "1,2,3,  04" has three
    // scores, not four.
    QTest::newRow("fewer scores than questions")
        << four + "1,2,3,  04\r\n"
        << 4 << QStringLiteral("第5行：有3个得分，本课程有4题。") << 5;
    QTest::newRow("more scores than questions")
        << header + "10;20;\r\n   8,  15,   9,  01\r\n"
        << 2 << QStringLiteral("第2行：有3个得分，本课程有2题。") << 2;
    // Cut in the middle of the second score, the line has one comma left. The "1" passes for the
    // student number, and the missing score is noticed by the count.
    QTest::newRow("cut-off last line") << header + "10;20;\r\n   8,  1" << 2
                                       << QStringLiteral("第2行：有1个得分，本课程有2题。") << 2;
    QTest::newRow("score not a number")
        << four + "1,8o,3,4,  04\r\n"
        << 4 << QStringLiteral("第5行：第2题的得分“8o”不是数字。") << 5;
    QTest::newRow("empty score") << header + "10;20;\r\n   8,    ,  01\r\n"
                                 << 2 << QStringLiteral("第2行：缺少第2题的得分。") << 2;
    QTest::newRow("score beyond the double range")
        << header + "10;20;\r\n1e400,  15,  01\r\n"
        << 2 << QStringLiteral("第2行：第1题的得分“1e400”不是数字。") << 2;
    // The NUL is added as a separate byte array because it would end a plain string literal. The
    // message quotes the field with its leading blanks and the NUL.
    QTest::newRow("NUL in a score")
        << header + "10;20;\r\n   8" + QByteArray(1, '\0') + ",  15,  01\r\n"
        << 2
        << QStringLiteral("第2行：第1题的得分“   8") + QChar(u'\0') + QStringLiteral("”不是数字。")
        << 2;
    QTest::newRow("empty line between students")
        << header + "10;20;\r\n   8,  15,  01\r\n\r\n  10,  20,  03\r\n"
        << 2 << QStringLiteral("第3行：空行，没有得分。") << 3;
    // Blanks make the line not empty, but without a comma it has no score, so the message differs
    // from the one for an empty line.
    QTest::newRow("line of blanks between students")
        << header + "10;20;\r\n   8,  15,  01\r\n   \r\n  10,  20,  03\r\n"
        << 2 << QStringLiteral("第3行：有0个得分，本课程有2题。") << 3;
    // The bad byte stands in a second full mark, which a course with one question does not use.
    // The header must still decode as a whole.
    QTest::newRow("undecodable header")
        << header + "10;\xFF;\r\n"
        << 1 << QStringLiteral("文件含有无法识别的文字（第1行）。") << 1;
    // A first byte of a two-byte character must not swallow the CR behind it. The error holds even
    // though text after the last semicolon is otherwise ignored.
    QTest::newRow("character cut at the line end")
        << header + "10;20;\xCA\r\n"
        << 2 << QStringLiteral("文件含有无法识别的文字（第1行）。") << 1;
    // The student number is not used, but its bytes must decode all the same. The test passes 30
    // students, so this line is still within the course.
    QTest::newRow("undecodable student line")
        << header + "10;20;\r\n   8,  15,  01\r\n  10,  20,  \xFF\r\n"
        << 2 << QStringLiteral("文件含有无法识别的文字（第3行）。") << 3;
    // The mark settles that the file is UTF-8; there is no falling back to GBK when the header
    // bytes then do not fit.
    QTest::newRow("byte-order mark, then no UTF-8")
        << "\xEF\xBB\xBF" + header + "10;20;\r\n"
        << 2 << QStringLiteral("文件含有无法识别的文字（第1行）。") << 1;
    QTest::newRow("CR line ends, empty line between students")
        << header + "10;20;\r   8,  15,  01\r\r  10,  20,  03\r" << 2
        << QStringLiteral("第3行：空行，没有得分。") << 3;
    // The error is about the course and not the file, so no line is named although the header is
    // good.
    QTest::newRow("course without questions")
        << header + "10;20;\r\n"
        << 0 << QStringLiteral("课程的题数或人数不对，无法导入。") << 0;
}

// Refused whole: one message naming the line, and no data at all.
void TstScoreFile::refused_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);
    QFETCH(QString, error);
    QFETCH(int, line);

    // A course of 30 is larger than any of the files, so no faulty line is passed over as lying
    // behind the last student.
    const ScoreFileRead read = parse_score_file(bytes, questions, 30);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, error);
    QCOMPARE(read.error_line, line);
    QVERIFY(read.data.full_mark_texts.isEmpty());
    QCOMPARE(read.data.students, 0);
    QVERIFY(read.data.columns.empty());

    for (const qsizetype run : {1, 40}) {
        const ScoreFileRead runs = parse_score_file(bytes, questions, 30, in_runs_of(run));
        QVERIFY(!runs.ok);
        QCOMPARE(runs.error, error);
        // The line number must be counted from the start of the file, whichever run meets the
        // error.
        QCOMPARE(runs.error_line, line);
        QVERIFY(runs.data.columns.empty());
    }
}

void TstScoreFile::round_trip_data() {
    QTest::addColumn<QStringList>("full_marks");
    QTest::addColumn<QList<QStringList>>("students");
    // The course may be larger than the list of students, as in the "partial" row.
    QTest::addColumn<int>("student_count");
    QTest::addColumn<Scores>("scores");

    QTest::newRow("complete") << QStringList{"10", "20"}
                              << QList<QStringList>{{"8", "15"}, {"10", "20"}} << 2
                              << Scores{{8, 15}, {10, 20}};
    QTest::newRow("typed forms") << QStringList{"100", "12.5", "1e1"}
                                 << QList<QStringList>{{"085", "8.50", " 7"}, {"100.5", "0", "-0"}}
                                 << 2 << Scores{{85, 8.5, 7}, {100.5, 0, 0}};
    QTest::newRow("partial") << QStringList{"10"} << QList<QStringList>{{"3"}} << 30 << Scores{{3}};
    QTest::newRow("ten questions")
        << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}
        << QList<QStringList>{{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}} << 1
        << Scores{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    // Digits survive because the writer keeps the typed text; the scores are compared exactly,
    // without tolerance.
    QTest::newRow("full digits") << QStringList{"100"}
                                 << QList<QStringList>{{"0.1"}, {"99.999999999999"}} << 2
                                 << Scores{{0.1}, {99.999999999999}};
}

// What the writer writes, the reader reads back: the same full-mark texts
// and the same numbers.
void TstScoreFile::round_trip() {
    QFETCH(QStringList, full_marks);
    QFETCH(QList<QStringList>, students);
    QFETCH(int, student_count);
    QFETCH(Scores, scores);

    // The number of questions is taken from the full marks, so a row cannot disagree with itself.
    const ScoreFileRead read = parse_score_file(score_file_bytes(full_marks, students),
                                                int(full_marks.size()), student_count);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.data.full_mark_texts, full_marks);
    QCOMPARE(scores_of(read.data), scores);
}

void TstScoreFile::read_from_disk() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("三班成绩.txt"));
    write_file(path, header_bytes() + "10;20;\r\n   8,  15,  01\r\n");
    const ScoreFileRead read = read_score_file(path, 2, 30);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(scores_of(read.data), (Scores{{8, 15}}));
}

void TstScoreFile::read_failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing file") << QStringLiteral("none.txt")
                                  << QStringLiteral("无法打开文件：文件不存在。");
    // A folder exists but cannot be read as a file, so it has its own message instead of the one
    // for a missing file.
    QTest::newRow("a folder") << QStringLiteral("folder")
                              << QStringLiteral("无法打开文件：这是一个文件夹。");
    QTest::newRow("refused content")
        << QStringLiteral("empty.txt") << QStringLiteral("文件是空的，没有满分值。");
}

void TstScoreFile::read_failures() {
    QFETCH(QString, name);
    QFETCH(QString, error);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Every row gets the same folder with one subfolder and one empty file; the row's name picks
    // one of them or nothing.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    write_file(folder.filePath(QStringLiteral("empty.txt")), QByteArray());

    const ScoreFileRead read = read_score_file(folder.filePath(name), 2, 30);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, error);
    // Neither a file that cannot be opened nor an empty one has a line to point at.
    QCOMPARE(read.error_line, 0);
}

// A file of exactly the limit is read; one byte more is refused unread.
void TstScoreFile::size_limit() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("big.txt"));
    QByteArray bytes = header_bytes() + "10;20;\r\n";
    // Line ends fill the file up to the limit because empty lines behind the header are accepted,
    // so the content is valid and the size alone is tested.
    bytes += QByteArray(score_file_size_limit - bytes.size(), '\n');
    write_file(path, bytes);

    ScoreFileRead read = read_score_file(path, 2, 30);
    QVERIFY2(read.ok, qPrintable(read.error));
    QCOMPARE(read.data.students, 0);

    QFile file(path);
    // Grows the file on disk by one byte. The content no longer matters, as the size decides.
    QVERIFY(file.resize(score_file_size_limit + 1));
    read = read_score_file(path, 2, 30);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, QStringLiteral("文件太大，不是成绩文件。"));
    QCOMPARE(read.error_line, 0);
}

// A large file is read in pieces side by side: every byte must land where
// it stands in the file, whatever the pieces' edges.
void TstScoreFile::large_file_read_whole() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("large.txt"));
    // Three times 4 MiB and 12345 bytes more, so the length is no round multiple and the end of
    // the file is tested too.
    QByteArray bytes(3 * 4 * 1024 * 1024 + 12345, '\0');
    // The letters run through the alphabet and slip by one more every 4099 bytes, so misplaced
    // pieces show. Byte 0 is "a" and byte 4194304 is "t": stretches 4 MiB apart differ by 19 or 20
    // letters at each place and can never be mistaken for each other.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char('a' + (i / 4099 + i) % 26);
    write_file(path, bytes);

    const Result<QByteArray> read = read_score_file_bytes(path, score_file_size_limit);
    QVERIFY2(read.ok(), qPrintable(read.error()));
    QVERIFY(read.value() == bytes);
}

void TstScoreFile::save_writes_and_replaces() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("成绩.txt"));
    const QByteArray first = score_file_bytes({"10", "20"}, {{"8", "15"}});
    const QByteArray second = score_file_bytes({"10", "20"}, {{"8", "15"}, {"10", "20"}});

    // Nothing stands at the path yet, so this save creates the file; the next one replaces it.
    Status saved = save_score_file(path, second);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(contents(path), second);

    // A shorter file replaces a longer one completely.
    saved = save_score_file(path, first);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    QCOMPARE(saved.error(), QString());
    QCOMPARE(contents(path), first);
    // Exactly one name in the folder means that saving twice left no temporary file behind.
    QCOMPARE(file_names(folder.path()), QStringList{QStringLiteral("成绩.txt")});
}

void TstScoreFile::save_failures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");

    // The save must not create the missing folder: save_failures() compares the file names before
    // and after.
    QTest::newRow("missing folder")
        << QStringLiteral("missing/成绩.txt") << QStringLiteral("文件夹不存在。");
    // Root may write into any folder, so a regular file stands in for a
    // folder that cannot be written to.
    QTest::newRow("folder is a file") << QStringLiteral("old.txt/成绩.txt")
                                      << QStringLiteral("“old.txt”是一个文件，不是文件夹。");
    QTest::newRow("name of a folder")
        << QStringLiteral("folder") << QStringLiteral("已有同名的文件夹。");
    QTest::newRow("no name") << QString() << QStringLiteral("没有文件名。");
}

// A failed save gives its reason and leaves every file as it was.
void TstScoreFile::save_failures() {
    QFETCH(QString, name);
    QFETCH(QString, error);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray old_bytes = score_file_bytes({"10"}, {{"8"}});
    write_file(folder.filePath(QStringLiteral("old.txt")), old_bytes);
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("folder")));
    const QStringList before = file_names(folder.path());

    // An empty name is passed on as an empty path, because joined to the folder it would name the
    // folder itself and test another case.
    const QString path = name.isEmpty() ? QString() : folder.filePath(name);
    const Status saved = save_score_file(path, score_file_bytes({"10"}, {{"9"}}));
    QVERIFY(!saved.ok());
    QCOMPARE(saved.error(), error);
    QCOMPARE(file_names(folder.path()), before);
    QCOMPARE(contents(folder.filePath(QStringLiteral("old.txt"))), old_bytes);
    // A temporary file could also be left inside the folder whose name was asked for, which the
    // list of the outer folder would not show.
    QVERIFY(file_names(folder.filePath(QStringLiteral("folder"))).isEmpty());
}

// A write that fails half-way (here at a file-size limit, which stops root
// as it stops anyone, like a full disk) leaves the previous file whole and no
// temporary file behind.
void TstScoreFile::failed_write_keeps_the_old_file_data() {
    QTest::addColumn<int>("students");
    // a short file fails only at the last flush, after every write succeeded
    QTest::newRow("fails at the last flush") << 500;
    QTest::newRow("fails while writing") << 2000;
}

void TstScoreFile::failed_write_keeps_the_old_file() {
    QFETCH(int, students);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("成绩.txt"));
    const QByteArray old_bytes = score_file_bytes({"10"}, {{"8"}});
    write_file(path, old_bytes);

    const QByteArray new_bytes =
        score_file_bytes({"10"}, QList<QStringList>(students, QStringList{"9"}));
    // Comes before the limit is set: a smaller file would be saved without trouble and the test
    // would prove nothing.
    QVERIFY(new_bytes.size() > 4096);

    rlimit saved_limit{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error instead,
    // which the save can then report.
    const auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved_limit;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise the soft one
    // again without special rights.
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit and the handler are restored. A failed check
    // returns at once, and done earlier it would leave the small limit in force for the tests that
    // follow.
    const Status saved = save_score_file(path, new_bytes);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved_limit), 0);
    std::signal(SIGXFSZ, saved_handler);

    QVERIFY(!saved.ok());
    // The wording is left open here; that there is a reason is enough.
    QVERIFY(!saved.error().isEmpty());
    QCOMPARE(contents(path), old_bytes);
    QCOMPARE(file_names(folder.path()), QStringList{QStringLiteral("成绩.txt")});
}

// A link planted at the file's name is replaced; its target keeps its bytes.
void TstScoreFile::save_replaces_a_link() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere.txt"));
    write_file(elsewhere, "keep");
    const QString path = folder.filePath(QStringLiteral("成绩.txt"));
    // The link leads to a file that exists, so a save that wrote through the link would succeed as
    // well and overwrite the target. The checks on the link and on both contents tell the two ways
    // apart.
    QVERIFY(QFile::link(elsewhere, path));

    const QByteArray bytes = score_file_bytes({"10"}, {{"8"}});
    const Status saved = save_score_file(path, bytes);
    QVERIFY2(saved.ok(), qPrintable(saved.error()));
    // isSymLink() looks at the path itself and not at what it leads to, so a link that was kept
    // would be noticed here.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(contents(path), bytes);
    QCOMPARE(contents(elsewhere), QByteArray("keep"));
}

QTEST_GUILESS_MAIN(TstScoreFile)
#include "tst_score_file.moc"
