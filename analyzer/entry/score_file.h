#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The score file, with which a teacher stops entering scores and goes on
// later: GB18030 text, every line ended by CR LF, one header line with the
// full marks and one line per student entered so far, in student order.
//
//   试卷各题满分为：10;20;
//      8,  15,  01
//     10,  20,  02
//
// The number after the last "," is only for a person reading the file.

// Files larger than this are refused unread: a class's scores take a few
// hundred kilobytes at most.
inline constexpr qint64 score_file_size_limit = 16 * 1024 * 1024;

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
    // students[k][q]: the score of student k+1 on question q, in line order;
    // at most N students, each with Q finite scores.
    std::vector<std::vector<double>> students;
};

// A score file read, or the reason it was refused. A refused file gives no
// data at all, so nothing is half loaded.
struct ScoreFileRead {
    bool ok = false;
    ScoreFileData data;
    QString error;      // for the user, names the line at fault
    int error_line = 0; // 1 for the header; 0 when no single line is at fault
};

// Reads a score file for a course of question_count questions (1 to 10) and
// student_count students. Lines may end with CR LF or LF; empty lines at the
// very end are ignored; reading stops after student_count student lines, so
// later lines are not looked at. A file with fewer student lines is a valid
// partial entry. Everything read is checked before anything is returned.
ScoreFileRead parse_score_file(const QByteArray& bytes, int question_count, int student_count);

// Opens the file and parses it; files over score_file_size_limit are refused.
ScoreFileRead read_score_file(const QString& path, int question_count, int student_count);

// The outcome of a save; error is the reason for the user.
struct ScoreFileSaved {
    bool ok = false;
    QString error;
};

// Writes the bytes to a temporary file in the same folder and renames it over
// the old file, so a failed save leaves the previous file as it was.
ScoreFileSaved save_score_file(const QString& path, const QByteArray& bytes);
