/*
 * Feeds generated bytes to parse_score_file and judges the result. make_valid_file() builds a file
 * together with the data it holds; damage() then spoils it, or a harmless edit leaves its meaning
 * alone. For damaged and extreme files either outcome may be right, so broken_rule() checks what
 * must hold for a refusal or an acceptance instead of an expected result. For harmless edits the
 * data must come back exactly. Each test seeds its own generator, so the tests do not depend on
 * the order in which they run.
 */
#include "analyzer/entry/score_file.h"

#include "common/numeric.h"
#include "common/rounding.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

// The score-file reader against damaged files, made from valid files with a
// fixed seed: every file is either refused with a message or accepted with
// data the full-mark confirmation and the score lists can take. Never a
// crash, never a half-loaded file.
class TstScoreFileRobustness : public QObject {
    Q_OBJECT

  private slots:
    void damaged_files();
    void harmless_changes_keep_the_data();
    void extreme_files_data();
    void extreme_files();
};

namespace {

// A valid file as the writer writes it for a course, and the data it holds.
struct ValidFile {
    int questions = 0;
    // The number of students in the course. The file may hold fewer lines than that, so the size
    // of scores tells how many were entered.
    int students = 0;
    QStringList full_marks;
    std::vector<std::vector<double>> scores;
    QByteArray bytes;
};

ValidFile make_valid_file(QRandomGenerator& random) {
    // The leading space in " 8" is part of the text and has to survive the round trip through the
    // file.
    static const QStringList full_mark_texts{"10", "20", "12.5", "100", "5", "0.5", "150", " 8"};
    ValidFile file;
    // The upper bound of bounded() is exclusive, so a course has 1 to 10 questions and 1 to 40
    // students.
    file.questions = int(random.bounded(1, 11));
    file.students = int(random.bounded(1, 41));
    for (int q = 0; q < file.questions; ++q)
        file.full_marks.append(full_mark_texts[random.bounded(full_mark_texts.size())]);
    // Half of the files are complete; the others stop after a random number of students, which may
    // be none.
    const int entered = random.bounded(2) ? file.students : int(random.bounded(file.students + 1));
    QList<QStringList> texts;
    for (int k = 0; k < entered; ++k) {
        QStringList line;
        std::vector<double> scores;
        for (int q = 0; q < file.questions; ++q) {
            const int whole = int(random.bounded(101));
            QString text = QString::number(whole);
            // A quarter of the scores get a half mark and a quarter a leading zero, such as "07";
            // the rest stay plain.
            switch (random.bounded(4)) {
            case 0:
                text += QStringLiteral(".5");
                break;
            case 1:
                text = QStringLiteral("0") + text;
                break;
            default:
                break;
            }
            line.append(text);
            // The expected number is taken from the same text that is written, so no separate
            // rounding can creep in between the two.
            scores.push_back(numeric_value(text));
        }
        texts.append(line);
        file.scores.push_back(scores);
    }
    file.bytes = score_file_bytes(file.full_marks, texts);
    return file;
}

QByteArray random_bytes(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

qsizetype random_position(QRandomGenerator& random, const QByteArray& bytes) {
    // The position may equal the size, so an insertion can also append. The added 1 keeps the
    // bound above zero for an empty array too.
    return qsizetype(random.bounded(quint32(bytes.size() + 1)));
}

// Removes one randomly chosen occurrence of the byte, if there is one.
void remove_one(QRandomGenerator& random, QByteArray& bytes, char byte) {
    const qsizetype count = bytes.count(byte);
    if (count == 0)
        return;
    // Picks which occurrence to remove: with three commas and a skip of 2 the loop moves on twice
    // and removes the third. As skip is below count, indexOf() always finds another one.
    qsizetype skip = qsizetype(random.bounded(quint32(count)));
    qsizetype at = bytes.indexOf(byte);
    while (skip-- > 0)
        at = bytes.indexOf(byte, at + 1);
    bytes.remove(at, 1);
}

// One kind of damage, applied in place.
void damage(QRandomGenerator& random, QByteArray& bytes) {
    static const QList<QByteArray> odd_numbers{"1e400",    "-1e400", "99999999999999999999999999",
                                               "-5",       "1e308",  "0",
                                               "",         "1e-400", "NaN",
                                               "inf",      "+",      ".",
                                               "1e",       "--1",    "0x10",
                                               "1,5",      "1;5",    "\t",
                                               "\xA3\xBA", "32767"};
    static const QList<QByteArray> bad_gbk{"\xFF", "\x81", "\x81\x30", "\xCA\r\n", "\x80"};
    switch (random.bounded(12)) {
    case 0: // cut off
        bytes.truncate(random_position(random, bytes));
        break;
    case 1:
        // The length may reach past the end, in which case QByteArray removes just what is there.
        bytes.remove(random_position(random, bytes), random.bounded(1, 20));
        break;
    case 2:
        bytes.insert(random_position(random, bytes), random_bytes(random, random.bounded(1, 20)));
        break;
    case 3:
        bytes.insert(random_position(random, bytes), QByteArray(random.bounded(1, 4), '\0'));
        break;
    case 4:
        bytes.insert(random_position(random, bytes), bad_gbk[random.bounded(bad_gbk.size())]);
        break;
    case 5: // a number replaced by something odd
    {
        // The position need not be the start of a number. Inside "12.5" at offset 1, "-5" gives
        // "1-5"; away from a digit or point nothing is replaced and the text is simply inserted.
        const qsizetype at = random_position(random, bytes);
        qsizetype end = at;
        // The cast to uchar is needed because std::isdigit is undefined for the negative values a
        // byte above 0x7F can have as char.
        while (end < bytes.size() && (std::isdigit(uchar(bytes[end])) || bytes[end] == '.'))
            ++end;
        bytes.replace(at, end - at, odd_numbers[random.bounded(odd_numbers.size())]);
        break;
    }
    case 6:
        bytes.insert(random_position(random, bytes), random.bounded(2) ? "," : ";");
        break;
    case 7:
        remove_one(random, bytes, random.bounded(2) ? ',' : ';');
        break;
    case 8:
        remove_one(random, bytes, random.bounded(2) ? '\n' : '\r');
        break;
    case 9: // a line doubled
    {
        // split() gives at least one element even for an empty array, so the random index is
        // valid. The copied line keeps its '\r' and may land in the middle of another line.
        const QList<QByteArray> lines = bytes.split('\n');
        const QByteArray line = lines[random.bounded(lines.size())];
        bytes.insert(random_position(random, bytes), line + '\n');
        break;
    }
    case 10:
        bytes.insert(random_position(random, bytes), random.bounded(2) ? "\r\n" : "\n");
        break;
    default:
        bytes.insert(random_position(random, bytes), random.bounded(2) ? "\r" : " ");
        break;
    }
}

// What breaks the reader's promise for an accepted or refused file; empty
// when the outcome is sound.
QString broken_rule(const ScoreFileRead& read, int questions, int students) {
    // A refusal must be complete: a message, a line number that is not negative, and no data a
    // caller could take for a loaded file.
    if (!read.ok) {
        if (read.error.isEmpty())
            return QStringLiteral("refused without a message");
        if (read.error_line < 0)
            return QStringLiteral("negative error line");
        if (!read.data.full_mark_texts.isEmpty() || !read.data.students.empty())
            return QStringLiteral("refused but data given");
        return QString();
    }
    if (!read.error.isEmpty())
        return QStringLiteral("accepted with a message");
    const QStringList& full_marks = read.data.full_mark_texts;
    // More full marks than questions are allowed up to ten, fewer are not. This check also
    // protects the indexing in the loop below, which looks at the first marks just as far as the
    // question count.
    if (full_marks.size() < questions || full_marks.size() > 10)
        return QStringLiteral("%1 full marks").arg(full_marks.size());
    double total = 0;
    for (int q = 0; q < questions; ++q) {
        // Written as not greater than zero so that a not-a-number value fails as well.
        if (!counts_as_numeric(full_marks[q]) || !(numeric_value(full_marks[q]) > 0))
            return QStringLiteral("full mark '%1' accepted").arg(full_marks[q]);
        // The total is rounded after each mark and not once at the end, so it can differ from the
        // plain sum.
        total = round_half_even(total + numeric_value(full_marks[q]));
    }
    if (total > 32767)
        return QStringLiteral("total full mark %1").arg(total);
    // Fewer students than the course has are fine, since a file may be partly filled in.
    if (read.data.students.size() > size_t(students))
        return QStringLiteral("%1 students").arg(read.data.students.size());
    for (const std::vector<double>& scores : read.data.students) {
        if (scores.size() != size_t(questions))
            return QStringLiteral("a student with %1 scores").arg(scores.size());
        for (double score : scores) {
            // Finiteness is all that is asked of a score here; its sign and its size against the
            // full mark are not judged.
            if (!std::isfinite(score))
                return QStringLiteral("score %1").arg(score);
        }
    }
    return QString();
}

QByteArray shown(const QByteArray& bytes) {
    // Hex keeps control bytes out of the test log, and the cut limits even a 1 MB file to 599
    // characters.
    return bytes.left(200).toHex(' ');
}

} // namespace

void TstScoreFileRobustness::damaged_files() {
    QRandomGenerator random(23);
    int accepted = 0;
    int refused = 0;
    for (int variant = 0; variant < 4000; ++variant) {
        const ValidFile valid = make_valid_file(random);
        QByteArray bytes = valid.bytes;
        // One to three kinds of damage pile up, so a later one may hit what an earlier one
        // inserted, or an array that is already empty.
        const int damages = int(random.bounded(1, 4));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        // Sometimes the file is read for another course.
        int questions = valid.questions;
        int students = valid.students;
        if (random.bounded(8) == 0)
            questions = int(random.bounded(1, 11));
        // Zero is possible here, so the reader also meets a course without students.
        if (random.bounded(8) == 0)
            students = int(random.bounded(0, 41));

        const ScoreFileRead read = parse_score_file(bytes, questions, students);
        const QString broken = broken_rule(read, questions, students);
        // The rule's text and the hex dump are filled in by one arg() call, so a percent sign
        // copied from a damaged file cannot be taken for a placeholder.
        QVERIFY2(broken.isEmpty(), qPrintable(QStringLiteral("variant %1: %2\n%3")
                                                  .arg(variant)
                                                  .arg(broken, QString::fromLatin1(shown(bytes)))));
        (read.ok ? accepted : refused) += 1;
    }
    // The damage must reach both outcomes, or this test proves little.
    QVERIFY2(accepted > 200 && refused > 200,
             qPrintable(QStringLiteral("%1 accepted, %2 refused").arg(accepted).arg(refused)));
}

// Line ends, empty lines at the end and lines past the last student change
// nothing that is read.
void TstScoreFileRobustness::harmless_changes_keep_the_data() {
    QRandomGenerator random(936);
    for (int variant = 0; variant < 500; ++variant) {
        const ValidFile valid = make_valid_file(random);
        QByteArray bytes = valid.bytes;
        switch (variant % 4) {
        case 0:
            bytes.replace("\r\n", "\n");
            break;
        case 1:
            // Takes 1 to 5 bytes of the run, so the file may also end in a lone '\r' or between
            // the two halves of a line end.
            bytes += QByteArray("\r\n\n\r\n").left(random.bounded(1, 6));
            break;
        case 2:
            bytes.chop(2); // no line end after the last line
            break;
        default:
            // Junk is harmless only after the last student's line. In a partly filled file it
            // would stand where the next student belongs, so such a file is left as written and
            // tests the plain round trip.
            if (int(valid.scores.size()) == valid.students)
                bytes += "junk\r\n\xFF\r\n" + random_bytes(random, 50);
            break;
        }
        const ScoreFileRead read = parse_score_file(bytes, valid.questions, valid.students);
        QVERIFY2(read.ok, qPrintable(QStringLiteral("variant %1: %2\n%3")
                                         .arg(variant)
                                         .arg(read.error, QString::fromLatin1(shown(bytes)))));
        QCOMPARE(read.data.full_mark_texts, valid.full_marks);
        // The vectors are compared with ==, without any tolerance for the doubles.
        QCOMPARE(read.data.students, valid.scores);
    }
}

void TstScoreFileRobustness::extreme_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");

    QRandomGenerator random(7);
    // A valid start for two questions with full marks 10 and 20, so the rows built on it get past
    // the header and strain the score lines.
    const QByteArray header =
        QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + "10;20;\r\n";
    QByteArray long_scores;
    // Five bytes are added at a time, so this stops at 1048580 bytes, or 209716 scores on a line
    // meant for two.
    while (long_scores.size() < 1024 * 1024)
        long_scores += "  85,";
    QTest::newRow("empty") << QByteArray() << 2;
    QTest::newRow("only CR") << QByteArray("\r") << 2;
    QTest::newRow("only CRs") << QByteArray(1000, '\r') << 2;
    QTest::newRow("only LFs") << QByteArray(1000, '\n') << 2;
    // The constructor with a size stores real NUL bytes, where a plain literal would end at the
    // first one.
    QTest::newRow("only NUL bytes") << QByteArray(1000, '\0') << 2;
    QTest::newRow("binary junk") << random_bytes(random, 100000) << 2;
    QTest::newRow("header of 1000 semicolons") << QByteArray(1000, ';') + "\r\n  8,  9,\r\n" << 2;
    QTest::newRow("1 MB header field") << QByteArray(1024 * 1024, '1') + ";20;\r\n" << 2;
    QTest::newRow("1 MB line of scores") << header + long_scores + "\r\n" << 2;
    QTest::newRow("1 MB line of commas") << header + QByteArray(1024 * 1024, ',') << 2;
    QTest::newRow("1 MB score") << header + QByteArray(1024 * 1024, '9') + ",  1,\r\n" << 2;
    QTest::newRow("1 MB of Chinese") << header + QByteArray(1024 * 1024, '\xCA') << 2;
    QTest::newRow("huge and negative numbers")
        << header + "-1e308,1e308,\r\n-99999999999999999999,0.0000000000001,\r\n"
        << 2;
    // Each mark alone is far above the total of 32767 that broken_rule() allows, and their sum
    // overflows to infinity, so this file has to be refused.
    QTest::newRow("full marks near the double limit")
        << QByteArray("1.7976931348623157e308;1.7976931348623157e308;\r\n") << 2;
    QTest::newRow("mixed line ends") << header + "1,2,\r\n3,4,\n5,6,\r\r\n7,8,\n\r\n" << 2;
}

void TstScoreFileRobustness::extreme_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);
    // The course has 30 students in each row, and no row states whether its file should be
    // accepted; it passes if the outcome is consistent and the reader returns.
    const ScoreFileRead read = parse_score_file(bytes, questions, 30);
    const QString broken = broken_rule(read, questions, 30);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

QTEST_GUILESS_MAIN(TstScoreFileRobustness)
#include "tst_score_file_robustness.moc"
