#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "analyzer/core/state/full_marks.h"
#include "common/result.h"

#include <functional>
#include <optional>
#include <vector>

namespace quorvel {

// The score file, with which a teacher stops entering scores and goes on
// later: GB18030 text, every line ended by CR LF, one header line with the
// full marks and one line per student entered so far, in student order.
//
//   试卷各题满分为：10;20;
//      8,  15,  01
//     10,  20,  02
//
// The number after the last "," is only for a person reading the file.

// Files larger than this are refused unread, by the window and the command
// line alike: some ten million students of nine questions, far beyond any
// class, while still within reach of the memory.
inline constexpr qint64 score_file_size_limit = 256LL * 1024 * 1024;

// The file's bytes. full_mark_texts are the confirmed full-mark texts; each
// student's list holds the score texts of questions 0..Q-1 as the score lists
// show them. Texts are written as they are, so they must count as numeric
// (as the form ensures) for the file to load again.
QByteArray score_file_bytes(const QStringList& full_mark_texts,
                            const QList<QStringList>& student_score_texts);

// What an accepted score file holds.
struct ScoreFileData {
    // The header's fields, unchanged: at least Q and at most 10. The first Q
    // count as numeric and are above 0, and their total, rounded after each
    // addition, fits in 32767, so the full-mark confirmation accepts them.
    QStringList full_mark_texts;
    // The student lines read, at most N.
    int students = 0;
    // columns[q][i]: the finite score of student i (1 to students, in line
    // order) on question q; element 0 is 0 and unused, as in the exam record.
    std::vector<std::vector<double>> columns;
};

// A score file read, or the reason it was refused. A refused file gives no
// data at all, so nothing is half loaded.
struct ScoreFileRead {
    bool ok = false;
    ScoreFileData data;
    QString error;      // for the user, names the line at fault
    int error_line = 0; // 1 for the header; 0 when no single line is at fault
};

// How the student lines are shared out: runs of whole lines of about
// chunk_bytes each, read on the thread pool when there is more than one. The
// outcome is the same whatever the size; a refusal is that of the first bad
// line.
struct ScoreParseOptions {
    qsizetype chunk_bytes = 128 * 1024;
};

// Reads a score file for a course of question_count questions (1 to 10) and
// student_count students. The file is GB18030 or UTF-8 (common/
// text_decoding.h tells them apart). Lines may end with CR LF, LF or CR;
// empty lines at the very end are ignored; reading stops after student_count
// student lines, so later lines are not looked at. A file with fewer student
// lines is a valid partial entry, but every student line up to student_count
// must be read, or the file is refused. Everything read is checked before
// anything is returned.
ScoreFileRead parse_score_file(const QByteArray& bytes, int question_count, int student_count);
ScoreFileRead parse_score_file(const QByteArray& bytes, int question_count, int student_count,
                               const ScoreParseOptions& options);

// Opens the file and parses it; files over score_file_size_limit are refused.
ScoreFileRead read_score_file(const QString& path, int question_count, int student_count);

// Refuses a header's full-mark count (the ";"-ended fields after its first
// full-width colon) with the message returned, or takes it (nullopt); the
// count is nullopt when the file is empty or its first line is no text.
using FullMarkCountCheck = std::function<std::optional<QString>(std::optional<int>)>;

// Reads a file whose question count is its header's full-mark count, with
// one pass of the whole-file checks for the count and the reading. A count
// refuse_count refuses gives its message.
ScoreFileRead parse_score_file_by_header(const QByteArray& bytes, int student_count,
                                         const FullMarkCountCheck& refuse_count);

// Reads the whole file, refusing one larger than size_limit bytes; the
// messages are those of read_score_file.
Result<QByteArray> read_score_file_bytes(const QString& path, qint64 size_limit);

// Writes the bytes as the file's whole new content; a failed save leaves the
// previous file as it was, and a link at the path is replaced, not followed.
// The error is the reason for the user.
Status save_score_file(const QString& path, const QByteArray& bytes);

} // namespace quorvel
