/*
 * Builds a session from a grade sheet for the command line, and splits the list of full marks
 * typed there.
 */
#include "analyzer/cli/grade_sheet_session.h"

#include <QDir>

namespace quorvel {

Result<ExamSession> session_from_grade_sheet(const QString& path, const GradeSheetOptions& options,
                                             std::optional<int> students) {
    Result<GradeSheet> read = read_grade_sheet(path, options);
    if (!read.ok())
        return failure(read.error());
    // Tested after reading, when the name of the sheet actually read is known for the message.
    if (read.value().full_mark_texts.isEmpty())
        return failure(QStringLiteral("成绩表“%1”，工作表“%2”：表中没有满分行，请用 --full-marks "
                                      "给出各题满分，如 --full-marks 10,20,30。")
                           .arg(QDir::toNativeSeparators(path), read.value().sheet_name));
    return ExamSession::from_grade_sheet(std::move(read).value(), students);
}

std::optional<QStringList> full_marks_option(const QString& value) {
    const QStringList texts = value.split(u',');
    // "10,,30" and a trailing comma both leave an empty field and are refused; spaces around a
    // mark stay in its text.
    for (const QString& text : texts)
        if (text.trimmed().isEmpty())
            return std::nullopt;
    return texts;
}

} // namespace quorvel
