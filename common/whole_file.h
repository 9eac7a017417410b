#pragma once

#include <QByteArray>
#include <QString>

#include "common/result.h"

// Every file either program writes goes through here. Qt 6.4's QSaveFile
// reports success when its last flush fails (a full disk, a size limit), and
// libxlsxwriter misses short writes of its own, so neither is trusted: the
// bytes go to a temporary file in the target's folder, every write and the
// sync are checked, and only then is it renamed over the target. A link at
// the target's name is replaced, never written through.

enum class FileMode { Normal, Executable };

// Writes bytes as the whole new content of path. On failure the target keeps
// its old content (or stays absent) and no temporary file is left; the error
// says why in the program's language ("磁盘空间不足。").
Status write_whole_file(const QString& path, const QByteArray& bytes,
                        FileMode mode = FileMode::Normal);

// For writers that insist on a file name of their own (libxlsxwriter): a
// fresh temporary file beside the target for the writer to fill; commit()
// syncs it and renames it over the target. Removed unless committed.
class PendingFile {
  public:
    explicit PendingFile(const QString& target_path, FileMode mode = FileMode::Normal);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Empty when no temporary file could be made (see reason()).
    QString temporary_path() const { return m_temporary; }
    QString target_path() const { return m_target; }
    // Syncs the temporary file and renames it over the target. With
    // Target::keep_existing a file already at the target's name is left alone
    // and the commit fails ("已有同名的文件。").
    enum class Target { replace, keep_existing };
    Status commit(Target target = Target::replace);
    // Why the temporary file could not be made, or the writer's failure
    // explained from the disk (a full disk reads "磁盘空间不足。").
    QString reason() const { return m_reason; }
    QString failure_reason(qint64 expected_size) const;

  private:
    QString m_target;
    QString m_temporary;
    QString m_reason;
    FileMode m_mode;
};

// The reason text for an errno value of a failed write, sync or rename.
QString write_error_reason(int error_number, const QString& path, qint64 size);
