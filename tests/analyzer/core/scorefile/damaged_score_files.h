/*
 * Builds random valid score files and then spoils their bytes in place, so that a test can feed a
 * reader with input that is almost right. make_valid_file() returns the bytes together with the
 * numbers they hold, and damage() applies one of twelve changes to such bytes; calling it again
 * piles up further damage. Every choice is drawn from the generator passed in, so the order of
 * calls decides the result and a caller with a fixed seed can repeat a run in the same build.
 * Damaged bytes may still form a valid file, so a test cannot expect each of them to be refused.
 */
#pragma once

// Valid score files as the writer writes them, and ways to damage them, for
// the robustness tests of the reader and of the score-entry window.
#include "analyzer/core/scorefile/score_file.h"
#include "common/numeric.h"
#include "common/rounding.h"
#include <QRandomGenerator>
#include <cmath>

namespace quorvel {

namespace damaged_score_files {

// A valid file as the writer writes it for a course, and the data it holds.
struct ValidFile {
    int questions = 0;
    int students = 0;
    QStringList full_marks;
    // One inner vector for each student entered, in file order, with one number per question. It
    // can be shorter than students, and is empty when nobody has been entered.
    std::vector<std::vector<double>> scores;
    QByteArray bytes;
};

inline ValidFile make_valid_file(QRandomGenerator& random) {
    static const QStringList full_mark_texts{"10", "20", "12.5", "100", "5", "0.5", "150", " 8"};
    ValidFile file;
    // The upper bound is excluded, so there are 1 to 10 questions and, below, 1 to 40 students.
    file.questions = int(random.bounded(1, 11));
    file.students = int(random.bounded(1, 41));
    for (int q = 0; q < file.questions; ++q)
        file.full_marks.append(full_mark_texts[random.bounded(full_mark_texts.size())]);
    // About half of the files are complete; the others hold from 0 students up to the full number.
    const int entered = random.bounded(2) ? file.students : int(random.bounded(file.students + 1));
    QList<QStringList> texts;
    for (int k = 0; k < entered; ++k) {
        QStringList line;
        std::vector<double> scores;
        for (int q = 0; q < file.questions; ++q) {
            const int whole = int(random.bounded(101));
            QString text = QString::number(whole);
            // A quarter of the scores gain a half and a quarter a leading zero: 7 becomes "7.5" or
            // "07", or stays "7". The number is taken from the finished text afterwards, so both
            // always agree. Full marks are not considered, and a score may exceed its own.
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
            scores.push_back(numeric_value(text));
        }
        texts.append(line);
        file.scores.push_back(scores);
    }
    file.bytes = score_file_bytes(file.full_marks, texts);
    return file;
}

inline QByteArray random_bytes(QRandomGenerator& random, int size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

inline qsizetype random_position(QRandomGenerator& random, const QByteArray& bytes) {
    // The extra 1 lets the position be the very end, and keeps the bound above zero for empty
    // bytes.
    return qsizetype(random.bounded(quint32(bytes.size() + 1)));
}

// Removes one randomly chosen occurrence of the byte, if there is one.
inline void remove_one(QRandomGenerator& random, QByteArray& bytes, char byte) {
    const qsizetype count = bytes.count(byte);
    if (count == 0)
        return;
    // At most count - 1 steps are skipped, so indexOf() always finds another one. In "a,b,c,d" a
    // skip of 2 goes from 1 to 3 to 5 and removes the last comma.
    qsizetype skip = qsizetype(random.bounded(quint32(count)));
    qsizetype at = bytes.indexOf(byte);
    while (skip-- > 0)
        at = bytes.indexOf(byte, at + 1);
    bytes.remove(at, 1);
}

// One kind of damage, applied in place.
inline void damage(QRandomGenerator& random, QByteArray& bytes) {
    static const QList<QByteArray> odd_numbers{"1e400",    "-1e400", "99999999999999999999999999",
                                               "-5",       "1e308",  "0",
                                               "",         "1e-400", "NaN",
                                               "inf",      "+",      ".",
                                               "1e",       "--1",    "0x10",
                                               "1,5",      "1;5",    "\t",
                                               "\xA3\xBA", "32767"};
    // Not all of these are refused everywhere: the reader's own tests accept 0x80 before the
    // header's colon.
    static const QList<QByteArray> bad_gbk{"\xFF", "\x81", "\x81\x30", "\xCA\r\n", "\x80"};
    switch (random.bounded(12)) {
    case 0: // cut off
        bytes.truncate(random_position(random, bytes));
        break;
    case 1:
        // Takes 1 to 19 bytes, fewer when the end comes first and none when the position is the
        // end.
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
        // The position may fall inside a number: at offset 1 of "12.5" the "1" stays and "2.5" is
        // replaced. Where no digit or point stands, the odd text is just inserted. The cast to
        // uchar is needed because isdigit() is undefined for the negative values that GBK bytes
        // have as char.
        const qsizetype at = random_position(random, bytes);
        qsizetype end = at;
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
        // The split leaves the CR on each line, so a CR LF line is copied with its own ending. The
        // copy goes to any position and may cut another line in two.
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

} // namespace damaged_score_files

} // namespace quorvel
