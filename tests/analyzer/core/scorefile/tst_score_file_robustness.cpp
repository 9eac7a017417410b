#include "analyzer/core/scorefile/score_file.h"
#include "damaged_score_files.h"

#include "common/numeric.h"
#include "common/rounding.h"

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
    void extreme_files_data();
    void extreme_files();
    void column_reading_agrees();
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
        if (!read.data.full_mark_texts.isEmpty() || !read.data.students.empty())
            return QStringLiteral("refused but data given");
        return QString();
    }
    if (!read.error.isEmpty())
        return QStringLiteral("accepted with a message");
    const QStringList& full_marks = read.data.full_mark_texts;
    if (full_marks.size() < questions || full_marks.size() > 10)
        return QStringLiteral("%1 full marks").arg(full_marks.size());
    double total = 0;
    for (int q = 0; q < questions; ++q) {
        if (!counts_as_numeric(full_marks[q]) || !(numeric_value(full_marks[q]) > 0))
            return QStringLiteral("full mark '%1' accepted").arg(full_marks[q]);
        total = round_half_even(total + numeric_value(full_marks[q]));
    }
    if (total > 32767)
        return QStringLiteral("total full mark %1").arg(total);
    if (read.data.students.size() > size_t(students))
        return QStringLiteral("%1 students").arg(read.data.students.size());
    for (const std::vector<double>& scores : read.data.students) {
        if (scores.size() != size_t(questions))
            return QStringLiteral("a student with %1 scores").arg(scores.size());
        for (double score : scores) {
            if (!std::isfinite(score))
                return QStringLiteral("score %1").arg(score);
        }
    }
    return QString();
}

QByteArray shown(const QByteArray& bytes) {
    return bytes.left(200).toHex(' ');
}

std::vector<std::vector<double>> scores_by_student(const ScoreColumnsRead& read) {
    std::vector<std::vector<double>> students(std::size_t(read.students));
    for (const std::vector<double>& column : read.columns) {
        for (int i = 1; i <= read.students; ++i)
            students[std::size_t(i - 1)].push_back(column[std::size_t(i)]);
    }
    return students;
}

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

// How the column reading differs from the general reading of the same file;
// empty when they agree on the outcome, message, line and numbers to the bit.
QString disagreement(const ScoreFileRead& general, const ScoreColumnsRead& columns) {
    if (columns.ok != general.ok)
        return QStringLiteral("ok %1, general reading %2").arg(columns.ok).arg(general.ok);
    if (columns.error != general.error || columns.error_line != general.error_line)
        return QStringLiteral("refused with %1 (line %2), general reading with %3 (line %4)")
            .arg(columns.error)
            .arg(columns.error_line)
            .arg(general.error)
            .arg(general.error_line);
    if (columns.full_mark_texts != general.data.full_mark_texts)
        return QStringLiteral("other full marks");
    if (columns.students != int(general.data.students.size()))
        return QStringLiteral("%1 students, general reading %2")
            .arg(columns.students)
            .arg(general.data.students.size());
    if (!same_bits(scores_by_student(columns), general.data.students))
        return QStringLiteral("other scores");
    if (columns.ok) {
        for (const std::vector<double>& column : columns.columns) {
            if (column.size() != std::size_t(columns.students) + 1)
                return QStringLiteral("a column of %1 entries").arg(column.size());
        }
    } else if (!columns.columns.empty()) {
        return QStringLiteral("refused with columns");
    }
    return QString();
}

// Every file is split, however small, among this many threads.
ScoreParseOptions split_among(int threads) {
    ScoreParseOptions options;
    options.min_parallel_bytes = 0;
    options.threads = threads;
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
        const int damages = int(random.bounded(1, 4));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        // Sometimes the file is read for another course.
        int questions = valid.questions;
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
        switch (variant % 4) {
        case 0:
            bytes.replace("\r\n", "\n");
            break;
        case 1:
            bytes += QByteArray("\r\n\n\r\n").left(random.bounded(1, 6));
            break;
        case 2:
            bytes.chop(2); // no line end after the last line
            break;
        default:
            if (int(valid.scores.size()) == valid.students)
                bytes += "junk\r\n\xFF\r\n" + random_bytes(random, 50);
            break;
        }
        const ScoreFileRead read = parse_score_file(bytes, valid.questions, valid.students);
        QVERIFY2(read.ok, qPrintable(QStringLiteral("variant %1: %2\n%3")
                                         .arg(variant)
                                         .arg(read.error, QString::fromLatin1(shown(bytes)))));
        QCOMPARE(read.data.full_mark_texts, valid.full_marks);
        QCOMPARE(read.data.students, valid.scores);
    }
}

void TstScoreFileRobustness::extreme_files_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");

    QRandomGenerator random(7);
    const QByteArray header =
        QByteArray::fromHex("CAD4BEEDB8F7CCE2C2FAB7D6CEAAA3BA") + "10;20;\r\n";
    QByteArray long_scores;
    while (long_scores.size() < 1024 * 1024)
        long_scores += "  85,";
    QTest::newRow("empty") << QByteArray() << 2;
    QTest::newRow("only CR") << QByteArray("\r") << 2;
    QTest::newRow("only CRs") << QByteArray(1000, '\r') << 2;
    QTest::newRow("only LFs") << QByteArray(1000, '\n') << 2;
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

// The column reading (plain lines straight from the bytes) against the
// general reading, on valid and damaged files read for their own and for
// other courses: the same outcome, message, line and numbers to the bit.
void TstScoreFileRobustness::column_reading_agrees() {
    QRandomGenerator random(4711);
    QList<QByteArray> files;
    for (int variant = 0; variant < 3000; ++variant) {
        QByteArray bytes = make_valid_file(random).bytes;
        const int damages = int(random.bounded(0, 3));
        for (int d = 0; d < damages; ++d)
            damage(random, bytes);
        files.append(bytes);
    }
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
          QByteArray("1.023,0.001,"), QByteArray("-10.23,-0.5,"), QByteArray("0001023,0.00,")})
        files.append(header + line + "\r\n");

    for (qsizetype f = 0; f < files.size(); ++f) {
        const QByteArray& bytes = files[f];
        for (const int questions : {2, int(random.bounded(1, 11))}) {
            const int students = random.bounded(4) ? 40 : int(random.bounded(0, 41));
            const ScoreFileRead general = parse_score_file(bytes, questions, students);
            const ScoreColumnsRead columns = parse_score_columns(bytes, questions, students);
            const QString broken = disagreement(general, columns);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("file %1, %2 questions: %3\n%4")
                                    .arg(f)
                                    .arg(questions)
                                    .arg(broken, QString::fromLatin1(shown(bytes)))));
        }
    }

    // Every short decimal the column reading looks up rather than divides,
    // and a few past them, against the general reading's conversion.
    QByteArray decimals = header;
    int lines = 0;
    for (int digits = 0; digits <= 3; ++digits) {
        for (int mantissa = 0; mantissa <= 1100; ++mantissa, ++lines) {
            QByteArray text = QByteArray::number(mantissa).rightJustified(digits + 1, '0');
            if (digits > 0)
                text.insert(text.size() - digits, '.');
            decimals += text + ",-" + text + ",\r\n";
        }
    }
    const ScoreFileRead general = parse_score_file(decimals, 2, lines);
    const ScoreColumnsRead columns = parse_score_columns(decimals, 2, lines);
    QVERIFY(general.ok && columns.ok);
    QVERIFY(same_bits(scores_by_student(columns), general.data.students));
}

// The column reading shared out among threads against the general reading,
// on valid and damaged files with their bad lines, blank lines and line ends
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
        const int questions = random.bounded(8) ? valid.questions : int(random.bounded(1, 11));
        const int students = random.bounded(2) ? valid.students : int(random.bounded(0, 41));
        const ScoreFileRead general = parse_score_file(bytes, questions, students);
        for (const int threads : {2, 3, 5, 8}) {
            const ScoreColumnsRead columns =
                parse_score_columns(bytes, questions, students, split_among(threads));
            const QString broken = disagreement(general, columns);
            QVERIFY2(broken.isEmpty(),
                     qPrintable(QStringLiteral("variant %1, %2 threads: %3\n%4")
                                    .arg(variant)
                                    .arg(threads)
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
    QTest::newRow("bad line on the last line") << damaged({{399, "1,2"}}) << 400 << 401 << 0;
    QTest::newRow("bad line past the student count is not read")
        << damaged({{250, "x,x,\r\n"}}) << 250 << 0 << 250;
    QTest::newRow("bad line just within the student count")
        << damaged({{250, "x,x,\r\n"}}) << 251 << 252 << 0;
    QTest::newRow("a general-reading line among plain ones")
        << damaged({{200, "  1e1, 2 ,  \xA3\xB1\r\n"}}) << 400 << 0 << 400;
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
    for (qsizetype at = mixed.indexOf("\r\n", header.size()); at >= 0;
         at = mixed.indexOf("\r\n", at + 7))
        mixed.remove(at, 1);
    QTest::newRow("CR LF and LF mixed") << mixed << 1000 << 0 << 400;
    QTest::newRow("LF only") << QByteArray(valid).replace("\r\n", "\n") << 1000 << 0 << 400;
    QTest::newRow("fewer lines than threads") << file(lines.mid(0, 3)) << 1000 << 0 << 3;
    QTest::newRow("header only") << header << 1000 << 0 << 0;
    QTest::newRow("header without a line end") << header.chopped(2) << 1000 << 0 << 0;
    QTest::newRow("header and blank lines") << header + "\r\n\r\n" << 1000 << 0 << 0;
}

// Files of a few hundred lines, split among 2 to 8 threads: the expected
// outcome, and the general reading's to the bit.
void TstScoreFileRobustness::parallel_reading() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, students);
    QFETCH(int, error_line);
    QFETCH(int, accepted);
    const ScoreFileRead general = parse_score_file(bytes, 2, students);
    QCOMPARE(general.error_line, error_line);
    QCOMPARE(general.ok, error_line == 0);
    if (general.ok)
        QCOMPARE(int(general.data.students.size()), accepted);
    for (int threads = 2; threads <= 8; ++threads) {
        const ScoreColumnsRead columns =
            parse_score_columns(bytes, 2, students, split_among(threads));
        const QString broken = disagreement(general, columns);
        QVERIFY2(broken.isEmpty(),
                 qPrintable(QStringLiteral("%1 threads: %2").arg(threads).arg(broken)));
    }
}

QTEST_GUILESS_MAIN(TstScoreFileRobustness)
#include "tst_score_file_robustness.moc"
