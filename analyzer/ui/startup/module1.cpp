/*
 * Holds what the windows share and tracks the two workbooks: note_workbook_written records a
 * file's path and stamp, and workbook_unchanged_since_written later compares that stamp with the
 * file on disk.
 */
#include "analyzer/ui/startup/module1.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace quorvel {

namespace {

FileStamp stamp_of(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified()};
}

} // namespace

// exam refers into session, which is declared before it and so is built first; that order must
// stay.
Module1::Module1(Dialogs& dialogs_, Desktop& desktop_)
    : exam(session.exam()), dialogs(dialogs_), desktop(desktop_),
      program_folder(QCoreApplication::applicationDirPath()),
      program_name(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()),
      end_program([] { QCoreApplication::quit(); }) {}

QString Module1::default_workbook_path(int index) const {
    return program_folder +
           (index == 0 ? QStringLiteral("/book1.xlsx") : QStringLiteral("/book2.xlsx"));
}

QString Module1::workbook_path(int index) const {
    const QString& written = m_workbook_paths[std::size_t(index)];
    return written.isEmpty() ? default_workbook_path(index) : written;
}

// The path is stored first because workbook_path, used for the stamp, reads it. An empty path
// keeps the earlier one.
void Module1::note_workbook_written(int index, const QString& path) {
    if (!path.isEmpty())
        m_workbook_paths[std::size_t(index)] = path;
    run.workbook_made[std::size_t(index)] = 1;
    m_workbook_stamps[std::size_t(index)] = stamp_of(workbook_path(index));
}

bool Module1::workbook_unchanged_since_written(int index) const {
    const std::optional<FileStamp>& written = m_workbook_stamps[std::size_t(index)];
    // False without a stamp, or when no file was there at stamping (size -1).
    if (!written || written->size < 0)
        return false;
    const FileStamp now = stamp_of(workbook_path(index));
    return now.size == written->size && now.modified == written->modified;
}

} // namespace quorvel
