/*
 * Feeds seeded random, hand-picked and oversized byte strings to parse_score_file and judges what
 * comes back. Some tests look at one reading by itself through broken_rule; the others read the
 * same bytes twice, by different paths or in differently sized runs, and hand both results to
 * disagreement. These helpers return a text instead of checking on the spot, because QVERIFY2 only
 * leaves the function it stands in; an empty text means all is well, and otherwise it becomes the
 * failure message. A test draws its variants from one generator in sequence, so an added or
 * removed draw changes the variants after it, and a reported variant number can be replayed only
 * with the same draws.
 */
#include "analyzer/core/scorefile/score_file.h"
#include "damaged_score_files.h"

#include "common/numeric.h"
#include "common/rounding.h"
#include "common/text_decoding.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstring>

using namespace quorvel;

// The score-file reader against damaged files, made from valid files with a
// fixed seed: every file is either refused with a message or accepted with
// data the full-mark confirmation and the score lists can take. Never a
// crash, never a half-loaded file.
class TstScoreFileRobustness : public QObject {
    Q_OBJECT

  private slots:
    void damaged_files();
    void harmless_changes_keep_the_data();
    // Qt Test calls a slot with the suffix _data before the slot it is named after and then runs
    // that slot once for each row. The pair must keep matching names, or QFETCH finds no data.
    void extreme_files_data();
    void extreme_files();
    void plain_reading_agrees();
    void parallel_reading_agrees_on_damaged_files();
    void parallel_reading_data();
    void parallel_reading();
};

using namespace damaged_score_files;

namespace {

// What breaks the reader's promise for an accepted or refused file; empty
// when the outcome is sound.
QString broken_rule(const ScoreFileRead& read, int questions, int students) {
    if (!read.ok) {
        if (read.error.isEmpty())
            return QStringLiteral("refused without a message");
        if (read.error_line < 0)
            return QStringLiteral("negative error line");
        // All three parts must be back at their empty state, so that a caller who overlooks ok
        // finds no scores from the lines before the bad one.
        if (!read.data.full_mark_texts.isEmpty() || read.data.students != 0 ||
            !read.data.columns.empty())
            return QStringLiteral("refused but data given");
        return QString();
    }
    if (!read.error.isEmpty())
        return QStringLiteral("accepted with a message");
    // A header may give more full marks than the course has questions, up to 10. The lower bound
    // has to be checked before the loop below, which indexes the list up to questions - 1.
    const QStringList& full_marks = read.data.full_mark_texts;
    if (full_marks.size() < questions || full_marks.size() > 10)
        return QStringLiteral("%1 full marks").arg(full_marks.size());
    double total = 0;
    for (int q = 0; q < questions; ++q) {
        // Written as !(x > 0) and not x <= 0, so that a NaN, for which every comparison is false,
        // is reported too. Full marks beyond the course's questions are not looked at.
        if (!counts_as_numeric(full_marks[q]) || !(numeric_value(full_marks[q]) > 0))
            return QStringLiteral("full mark '%1' accepted").arg(full_marks[q]);
        // The sum is rounded after each addition, not once at the end, so tiny binary errors do
        // not pile up from one full mark to the next.
        total = round_half_even(total + numeric_value(full_marks[q]));
    }
    if (total > 32767)
        return QStringLiteral("total full mark %1").arg(total);
    // The student count is an upper limit: a file with fewer lines is sound, one that yields more
    // students is not.
    if (read.data.students > students)
        return QStringLiteral("%1 students").arg(read.data.students);
    if (read.data.columns.size() != size_t(questions))
        return QStringLiteral("%1 columns of scores").arg(read.data.columns.size());
    for (const std::vector<double>& column : read.data.columns) {
        // Columns count students from 1 and keep entry 0 as an extra slot, so 30 students need 31
        // entries.
        if (column.size() != size_t(read.data.students) + 1)
            return QStringLiteral("a column of %1 entries").arg(column.size());
        for (double score : column) {
            // Only infinity and NaN are reported. A negative score or one above the full mark
            // passes here.
            if (!std::isfinite(score))
                return QStringLiteral("score %1").arg(score);
        }
    }
    return QString();
}

// The start of a file for failure messages, in hex because damaged bytes may be unprintable. At
// most 200 bytes are shown, which makes 599 characters with the spaces.
QByteArray shown(const QByteArray& bytes) {
    return bytes.left(200).toHex(' ');
}

// Turns the columns, one per question, into rows, one per student, and drops entry 0. With 2
// students and the columns {_, 8, 9} and {_, 5, 6} the result is {8, 5} and {9, 6}. Every column
// must hold at least students + 1 entries, as the index is not checked.
std::vector<std::vector<double>> scores_by_student(const ScoreFileData& data) {
    std::vector<std::vector<double>> students(std::size_t(data.students));
    for (const std::vector<double>& column : data.columns) {
        for (int i = 1; i <= data.students; ++i)
            students[std::size_t(i - 1)].push_back(column[std::size_t(i)]);
    }
    return students;
}

// Compares memory and not values: 0.0 and -0.0 count as different, which == would miss, and two
// NaNs with the same bits count as equal. The sizes are compared first so that memcmp stays inside
// both rows.
bool same_bits(const std::vector<std::vector<double>>& a,
               const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (a[k].size() != b[k].size() ||
            std::memcmp(a[k].data(), b[k].data(), a[k].size() * sizeof(double)) != 0)
            return false;
    }
    return true;
}

// How one reading of a file differs from another; empty when they agree on
// the outcome, message, line and numbers to the bit.
QString disagreement(const ScoreFileRead& expected, const ScoreFileRead& read) {
    // The checks stop at the first difference, from the coarsest to the finest, so the message
    // names the outcome before it names scores that differ only because of it.
    if (read.ok != expected.ok)
        return QStringLiteral("ok %1, expected %2").arg(read.ok).arg(expected.ok);
    if (read.error != expected.error || read.error_line != expected.error_line)
        return QStringLiteral("refused with %1 (line %2), expected %3 (line %4)")
            .arg(read.error)
            .arg(read.error_line)
            .arg(expected.error)
            .arg(expected.error_line);
    // Compared as texts, so 10 and 10.0 would count as different full marks even though their
    // value is the same.
    if (read.data.full_mark_texts != expected.data.full_mark_texts)
        return QStringLiteral("other full marks");
    if (read.data.students != expected.data.students)
        return QStringLiteral("%1 students, expected %2")
            .arg(read.data.students)
            .arg(expected.data.students);
    if (!same_bits(scores_by_student(read.data), scores_by_student(expected.data)))
        return QStringLiteral("other scores");
    // The comparison by student cannot see everything: it skips entries past the last student, and
    // with no students it has no rows to compare. Column lengths and columns left over after a
    // refusal are therefore checked separately.
    if (read.ok) {
        for (const std::vector<double>& column : read.data.columns) {
            if (column.size() != std::size_t(read.data.students) + 1)
                return QStringLiteral("a column of %1 entries").arg(column.size());
        }
    } else if (!read.data.columns.empty()) {
        return QStringLiteral("refused with columns");
    }
    return QString();
}

// The same file with every non-empty plain-ASCII student line given a
// full-width digit after its scores, where the student number stands: the
// reader then decodes the line and judges it as text (common/numeric) rather
// than straight from the bytes, and must come to the same outcome.
QByteArray with_text_reading(const QByteArray& file_bytes) {
    // The split below knows only LF. A line ended by a lone CR would otherwise run into the next
    // one and get one digit for both.
    const QByteArray bytes = with_lone_cr_as_lf(file_bytes);
    // The digit must be written in the file's own encoding, three bytes in UTF-8 and two
    // otherwise, or it would add a decoding error of its own. The encoding is taken from the whole
    // file before a line is changed.
    const QByteArray digit = text_file_encoding(bytes).encoding == TextEncoding::utf8
                                 ? QByteArray("\xEF\xBC\x91")
                                 : QByteArray("\xA3\xB1");
    QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype k = 1; k < lines.size(); ++k) {
        QByteArray& line = lines[k];
        // The CR of a CR LF is still on the line after the split. The digit has to go in front of
        // it: "8,9," and CR becomes "8,9,", digit, CR.
        const qsizetype text_end = line.endsWith('\r') ? line.size() - 1 : line.size();
        // The cast matters where char is signed: there a byte such as 0xA3 is negative and would
        // pass as less than 0x80.
        const bool ascii = std::all_of(line.cbegin(), line.cbegin() + text_end,
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (text_end > 0 && ascii)
            line.insert(text_end, digit);
    }
    return lines.join('\n');
}

// The student lines in runs of bytes / parts, read on the thread pool.
ScoreParseOptions split_among(qsizetype bytes, int parts) {
    // The division rounds down, so 600 bytes in 1000 parts would give a chunk of 0; the lower
    // limit raises it to 1. parts must not be 0.
    ScoreParseOptions options;
    options.chunk_bytes = std::max<qsizetype>(1, bytes / parts);
    return options;
}

} // namespace

void TstScoreFileRobustness::damaged_files() {
    QRandomGenerator random(23);
    int accepted = 0;
    int refused = 0;
    for (int variant = 0; variant < 4000; ++variant) {
        const ValidFile valid = make_valid_file(random);
        QByteArray bytes = valid.bytes;
        // The upper bound of bounded is exclusive, so a file takes 1 to 3 damages.
        const int damages = int(random.bounded(1, 4));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        // Sometimes the file is read for another course.
        int questions = valid.questions;
        // Both counts are redrawn independently, each in about one file of eight: 1 to 10
        // questions and 0 to 40 students. The rules are then checked against the redrawn counts,
        // not those the file was made for.
        int students = valid.students;
        if (random.bounded(8) == 0)
            questions = int(random.bounded(1, 11));
        if (random.bounded(8) == 0)
            students = int(random.bounded(0, 41));

        const ScoreFileRead read = parse_score_file(bytes, questions, students);
        const QString broken = broken_rule(read, questions, students);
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
        // The remainder spreads the 500 variants evenly, 125 for each kind of change.
        switch (variant % 4) {
        case 0:
            bytes.replace("\r\n", "\n");
            break;
        case 1:
            // Takes the first 1 to 5 bytes of the string, so the file can also end in a lone CR or
            // in the middle of a CR LF.
            bytes += QByteArray("\r\n\n\r\n").left(random.bounded(1, 6));
            break;
        case 2:
            bytes.chop(2); // no line end after the last line
            break;
        default:
            // Junk is harmless only when every student already has a line. With fewer lines than
            // students it would be read as the next student's scores, so such a file stays
            // unchanged.
            if (int(valid.scores.size()) == valid.students)
                bytes += "junk\r\n\xFF\r\n" + random_bytes(random, 50);
            break;
        }
        const ScoreFileRead read = parse_score_file(bytes, valid.questions, valid.students);
        QVERIFY2(read.ok, qPrintable(QStringLiteral("variant %1: %2\n%3")
                                         .arg(variant)
                                         .arg(read.error, QString::fromLatin1(shown(bytes)))));
        // Being accepted is not enough: the full marks and scores must equal those the file was
        // made from.
        QCOMPARE(read.data.full_mark_texts, valid.full_marks);
        QCOMPARE(scores_by_student(read.data), valid.scores);
    }
}

void TstScoreFileRobustness::extreme_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");

    QRandomGenerator random(7);
    // A header with two full marks, 10 and 20, to match the 2 questions of every row. The text
    // before them is given in hex because it is not ASCII.
    const QByteArray header =
        QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + "10;20;\r\n";
    QByteArray long_scores;
    while (long_scores.size() < 1024 * 1024)
        long_scores += "  85,";
    // The rows name no expected outcome. Refusing and accepting are both fine as long as
    // broken_rule finds nothing wrong.
    QTest::newRow("empty") << QByteArray() << 2;
    QTest::newRow("only CR") << QByteArray("\r") << 2;
    QTest::newRow("only CRs") << QByteArray(1000, '\r') << 2;
    QTest::newRow("only LFs") << QByteArray(1000, '\n') << 2;
    // The constructor with a count and a fill byte is needed here, since one taking a C string
    // would stop at the first NUL.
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
    // Either full mark is finite by itself, but their sum overflows a double to infinity.
    QTest::newRow("full marks near the double limit")
        << QByteArray("1.7976931348623157e308;1.7976931348623157e308;\r\n") << 2;
    QTest::newRow("mixed line ends") << header + "1,2,\r\n3,4,\n5,6,\r\r\n7,8,\n\r\n" << 2;
}

void TstScoreFileRobustness::extreme_files() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);
    const ScoreFileRead read = parse_score_file(bytes, questions, 30);
    const QString broken = broken_rule(read, questions, 30);
    QVERIFY2(broken.isEmpty(), qPrintable(broken));
}

// The reading of plain lines straight from the bytes against the reading of
// the same lines as decoded text, on valid and damaged files read for their
// own and for other courses: the same outcome, message, line and numbers to
// the bit.
void TstScoreFileRobustness::plain_reading_agrees() {
    QRandomGenerator random(4711);
    QList<QByteArray> files;
    for (int variant = 0; variant < 3000; ++variant) {
        QByteArray bytes = make_valid_file(random).bytes;
        // 0 to 2 damages, so about a third of the files stay valid and the two readings are
        // compared on numbers as well as on refusals.
        const int damages = int(random.bounded(0, 3));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        files.append(bytes);
    }
    // Each line in the list below becomes a file of its own under this header, so a refused line
    // cannot keep the next one from being read.
    const QByteArray header =
        QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + "10;20;\r\n";
    // Numbers at the edges of the plain form: long, tiny, huge, signed, odd.
    for (const QByteArray& line :
         {QByteArray("-0,-0.0,"), QByteArray("123456789012345,1234567890123456,"),
          QByteArray("0.1234567890123456789,99999999999999999999,"), QByteArray("1e5,+5,"),
          QByteArray("0.000000000000000000000000000000000000000000000000000000000000000000000"
                     "000000000000000000000000000000000000000000000000000000000000000000000000"
                     "000000000000000000000000000000000000000000000000000000000000000000000000"
                     "000000000000000000000000000000000000000000000000000000000000000000000000"
                     "00000000000000000000001,5,"),
          QByteArray(400, '9') + ",1,", QByteArray(".5,5.,"), QByteArray("  8 ,\t9,"),
          QByteArray("8,9,\xA3\xB1"), QByteArray("8,9,\xFF"), QByteArray("8,9,0\x00"),
          QByteArray("8,9,,"), QByteArray("- 8,9,"), QByteArray("8,9"), QByteArray("8,9,\r\r"),
          // at the edges of the looked-up short decimals
          QByteArray("1023,1024,"), QByteArray("102.3,102.4,"), QByteArray("10.23,10.24,"),
          QByteArray("1.023,0.001,"), QByteArray("-10.23,-0.5,"), QByteArray("0001023,0.00,"),
          // where std::from_chars and strtod could part: range ends, halfway
          // cases, forms that are no number
          QByteArray("1e400,1,"), QByteArray("1e-400,-1e-400,"), QByteArray("4.9e-324,2e-324,"),
          QByteArray("2.2250738585072011e-308,2.2250738585072014e-308,"),
          QByteArray("1.7976931348623158e308,1.7976931348623159e308,"),
          QByteArray("9007199254740993,9007199254740995,"),
          QByteArray("0.30000000000000001665,1e99999999999999999999,"), QByteArray("1E5,1e+05,"),
          QByteArray("+.5,-5.,"), QByteArray("1e,e5,"), QByteArray("inf,nan,"),
          QByteArray("0x10,1e5.5,"), QByteArray("++5,.,")})
        files.append(header + line + "\r\n");

    for (qsizetype f = 0; f < files.size(); ++f) {
        const QByteArray& bytes = files[f];
        // Every file is read for 2 questions, which suits the hand-written lines, and again for a
        // random number from 1 to 10.
        for (const int questions : {2, int(random.bounded(1, 11))}) {
            // A non-zero draw counts as true, so about three readings in four allow 40 students
            // and the rest 0 to 40.
            const int students = random.bounded(4) ? 40 : int(random.bounded(0, 41));
            const ScoreFileRead general =
                parse_score_file(with_text_reading(bytes), questions, students);
            const ScoreFileRead plain = parse_score_file(bytes, questions, students);
            const QString broken = disagreement(general, plain);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("file %1, %2 questions: %3\n%4")
                                    .arg(f)
                                    .arg(questions)
                                    .arg(broken, QString::fromLatin1(shown(bytes)))));
        }
    }

    // Short decimals, the scores of almost every file, against the text
    // reading's conversion.
    QByteArray decimals = header;
    // Counts the lines written, 4 times 1101 or 4404, and serves as the student count, so that the
    // reading does not stop before the last of them.
    int lines = 0;
    for (int digits = 0; digits <= 3; ++digits) {
        for (int mantissa = 0; mantissa <= 1100; ++mantissa, ++lines) {
            // Padding to digits + 1 places leaves a digit in front of the point: 5 with two
            // decimals becomes "005" and then "0.05". The mantissa runs to 1100 to pass the step
            // from 1023 to 1024 tried above.
            QByteArray text = QByteArray::number(mantissa).rightJustified(digits + 1, '0');
            if (digits > 0)
                text.insert(text.size() - digits, '.');
            // The same decimal stands in both questions, once with a minus sign. For zero this
            // also compares the sign bit.
            decimals += text + ",-" + text + ",\r\n";
        }
    }
    const ScoreFileRead general = parse_score_file(with_text_reading(decimals), 2, lines);
    const ScoreFileRead plain = parse_score_file(decimals, 2, lines);
    // Two refused readings would both be empty and so agree to the bit, which is why acceptance is
    // demanded first.
    QVERIFY(general.ok && plain.ok);
    QVERIFY(same_bits(scores_by_student(plain.data), scores_by_student(general.data)));
}

// The reading shared out in runs of lines on the thread pool against the
// reading in one run, on valid and damaged files with their bad lines, blank lines and line ends
// falling into every chunk, read in whole and cut short by the student count.
void TstScoreFileRobustness::parallel_reading_agrees_on_damaged_files() {
    QRandomGenerator random(1213);
    for (int variant = 0; variant < 2000; ++variant) {
        const ValidFile valid = make_valid_file(random);
        QByteArray bytes = valid.bytes;
        const int damages = int(random.bounded(0, 4));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        if (random.bounded(4) == 0)
            bytes.replace("\r\n", "\n");
        // About seven files in eight keep their own question count. The second draw happens only
        // when the first gives 0.
        const int questions = random.bounded(8) ? valid.questions : int(random.bounded(1, 11));
        const int students = random.bounded(2) ? valid.students : int(random.bounded(0, 41));
        const ScoreFileRead general = parse_score_file(bytes, questions, students);
        // For a file under 2000 bytes, 1000 parts come down to a chunk size of 1 byte, the
        // smallest there is.
        for (const int parts : {2, 3, 5, 8, 1000}) {
            const ScoreFileRead runs =
                parse_score_file(bytes, questions, students, split_among(bytes.size(), parts));
            const QString broken = disagreement(general, runs);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("variant %1, %2 runs: %3\n%4")
                                    .arg(variant)
                                    .arg(parts)
                                    .arg(broken, QString::fromLatin1(shown(bytes)))));
        }
    }
}

void TstScoreFileRobustness::parallel_reading_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("students");
    QTest::addColumn<int>("error_line"); // 0 when the file is accepted
    QTest::addColumn<int>("accepted");   // students read from an accepted file

    const QByteArray header =
        QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + "10;20;\r\n";
    // Line k + 2 of the file, student k + 1.
    QList<QByteArray> lines;
    // For k = 5 the line is "   5, 2.5,  06". The first score differs between neighbouring lines,
    // so swapping two of them changes the data. Student numbers grow from two digits to three,
    // which makes later lines a byte longer and shifts where chunks end.
    for (int k = 0; k < 400; ++k)
        lines.append(QByteArray::number(k % 11).rightJustified(4) + "," +
                     (QByteArray::number(k % 41 / 2) + (k % 2 ? ".5" : "")).rightJustified(4) +
                     ",  " + QByteArray::number(k + 1).rightJustified(2, '0') + "\r\n");
    const auto file = [&](const QList<QByteArray>& student_lines) {
        QByteArray bytes = header;
        for (const QByteArray& line : student_lines)
            bytes += line;
        return bytes;
    };
    // Works on a copy, so each row starts from undamaged lines. A replacement stands for the whole
    // line and must bring its own line end; index k is line k + 2 of the file.
    const auto damaged = [&](std::initializer_list<std::pair<int, QByteArray>> changes) {
        QList<QByteArray> changed = lines;
        for (const auto& [k, line] : changes)
            changed[k] = line;
        return file(changed);
    };
    const QByteArray valid = file(lines);

    QTest::newRow("valid") << valid << 400 << 0 << 400;
    QTest::newRow("student count inside a chunk") << valid << 123 << 0 << 123;
    QTest::newRow("student count of 1") << valid << 1 << 0 << 1;
    QTest::newRow("student count of 0") << valid << 0 << 0 << 0;
    QTest::newRow("fewer lines than the student count") << valid << 1000 << 0 << 400;
    QTest::newRow("bad lines in the last and the first chunk")
        << damaged({{390, "x,1,\r\n"}, {10, "1,x,\r\n"}}) << 400 << 12 << 0;
    QTest::newRow("bad lines in every chunk, the earliest wins")
        << damaged({{399, ",\r\n"}, {300, "1,\r\n"}, {200, "\r\n"}, {101, "\xFF,1,\r\n"}}) << 400
        << 103 << 0;
    // What refuses this line is the missing comma after the second score. A missing line end alone
    // is accepted, as a later row shows.
    QTest::newRow("bad line on the last line") << damaged({{399, "1,2"}}) << 400 << 401 << 0;
    QTest::newRow("bad line past the student count is not read")
        << damaged({{250, "x,x,\r\n"}}) << 250 << 0 << 250;
    QTest::newRow("bad line just within the student count")
        << damaged({{250, "x,x,\r\n"}}) << 251 << 252 << 0;
    // The exponent, the odd spacing and the bytes above ASCII sit in the middle of the file, so a
    // single line needs the other way of reading while its neighbours do not.
    QTest::newRow("a general-reading line among plain ones")
        << damaged({{200, "  1e1, 2 ,  \xA3\xB1\r\n"}}) << 400 << 0 << 400;
    // The limit of 1000 leaves room for more students, so blank lines wrongly counted would show
    // up as a number above 400.
    QTest::newRow("blank lines at the end") << valid + "\r\n\n\r\n\n" << 1000 << 0 << 400;
    QTest::newRow("blank lines at the end, the last one a CR")
        << valid + "\n\r\n\r" << 1000 << 0 << 400;
    QTest::newRow("a lone CR before the blank lines ends a line") << valid + "\r\r\n\r\n"
                                                                  << 1000 << 0 << 400;
    QTest::newRow("a blank line ended by a lone CR before the end is refused")
        << valid + "\r1,2,\r" << 1000 << 402 << 0;
    QTest::newRow("a blank line before the end is refused") << valid + "\r\n1,2,\r\n"
                                                            << 1000 << 402 << 0;
    QTest::newRow("no line end after the last line") << valid.chopped(2) << 1000 << 0 << 400;
    QTest::newRow("the last line ended by a CR alone") << valid.chopped(1) << 1000 << 0 << 400;
    QByteArray mixed = valid;
    // The search starts behind the header, which therefore keeps its CR LF while the student lines
    // lose their CR.
    for (qsizetype at = mixed.indexOf("\r\n", header.size()); at >= 0;
         at = mixed.indexOf("\r\n", at + 7))
        mixed.remove(at, 1);
    QTest::newRow("CR LF and LF mixed") << mixed << 1000 << 0 << 400;
    QTest::newRow("LF only") << QByteArray(valid).replace("\r\n", "\n") << 1000 << 0 << 400;
    // Three lines shared among up to 8 runs or more: there are not enough lines for every run to
    // get one.
    QTest::newRow("fewer lines than runs") << file(lines.mid(0, 3)) << 1000 << 0 << 3;
    QTest::newRow("header only") << header << 1000 << 0 << 0;
    QTest::newRow("header without a line end") << header.chopped(2) << 1000 << 0 << 0;
    QTest::newRow("header and blank lines") << header + "\r\n\r\n" << 1000 << 0 << 0;
}

// Files of a few hundred lines, split into 2 to 8 runs and into one run a
// line: the expected outcome, and that of the reading in one run to the bit.
void TstScoreFileRobustness::parallel_reading() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, students);
    QFETCH(int, error_line);
    QFETCH(int, accepted);
    // The reading without options is held against the table first. Only then does it serve as the
    // measure for the split readings, so an error common to both would not go unnoticed.
    const ScoreFileRead general = parse_score_file(bytes, 2, students);
    QCOMPARE(general.error_line, error_line);
    QCOMPARE(general.ok, error_line == 0);
    if (general.ok)
        QCOMPARE(general.data.students, accepted);
    // 100000 is more than the bytes of any row, so the chunk size falls to its lower limit of 1.
    for (const int parts : {2, 3, 4, 5, 6, 7, 8, 100000}) {
        const ScoreFileRead runs =
            parse_score_file(bytes, 2, students, split_among(bytes.size(), parts));
        const QString broken = disagreement(general, runs);
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QStringLiteral("%1 runs: %2").arg(parts).arg(broken)));
    }
}

// The guiless main needs no display. The moc file must be included at the end because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TstScoreFileRobustness)
#include "tst_score_file_robustness.moc"
