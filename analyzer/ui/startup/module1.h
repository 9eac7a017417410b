#pragma once

#include "analyzer/core/session/exam_session.h"
#include "analyzer/ui/startup/run_state.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class Dialogs;
class Desktop;

namespace quorvel {

// Size and modification time of a file as this program wrote it.
struct FileStamp {
    qint64 size = -1;
    QDateTime modified;
};

// The module of shared procedures: owns the exam record and reaches the
// platform services.
class Module1 {
  public:
    Module1(Dialogs& dialogs, Desktop& desktop);
    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

    ExamSession session;
    // The session's exam record, which the results window and its documents read.
    ExamState& exam;
    RunState run;
    Dialogs& dialogs;
    Desktop& desktop;

    // Folder and file name (without extension) of the running program.
    QString program_folder;
    QString program_name;
    // Ends the program once no window remains.
    std::function<void()> end_program;

    // The grade workbook (0) and the chart workbook (1): "book1.xlsx" and
    // "book2.xlsx" in the program's folder, or the name this copy wrote
    // instead because one of another copy was in the way.
    QString workbook_path(int index) const;
    QString default_workbook_path(int index) const;
    // Called by whoever writes a workbook: marks it made and remembers its
    // path and stamp, so exit deletes it only while the teacher has not
    // changed it.
    void note_workbook_written(int index, const QString& path = QString());
    bool workbook_unchanged_since_written(int index) const;

    bool cleanup_done = false;
    // The teacher agreed to leave (after saving, or choosing not to).
    bool exit_confirmed = false;

  private:
    std::array<std::optional<FileStamp>, 2> m_workbook_stamps;
    std::array<QString, 2> m_workbook_paths;
};

} // namespace quorvel
