#include "analyzer/cli/class_folder.h"

#include "common/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// Moves the entries of the old folder that the new one does not hold into
// the new one, so that a teacher's own files beside the documents stay.
Status keep_other_entries(const QString& old_folder, const QString& new_folder) {
    const QDir from(old_folder);
    const QDir to(new_folder);
    for (const QString& name :
         from.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (::rename(encoded(from.filePath(name)).constData(), encoded(target).constData()) != 0)
            return failure(write_error_reason(errno, target, 0));
    }
    return success();
}

} // namespace

Status write_class_folder(const QString& target,
                          const std::function<Status(const QString&)>& fill) {
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir() && !existing.isSymLink())
        return failure(QStringLiteral("已有同名的文件。"));

    QTemporaryDir work(existing.absoluteDir().filePath(QStringLiteral(".quorvel-class-XXXXXX")));
    if (!work.isValid())
        return failure(work.errorString());
    const QString made = work.filePath(QStringLiteral("class"));
    if (!QDir().mkdir(made))
        return failure(QStringLiteral("无法建立文件夹。"));
    const Status filled = fill(made);
    if (!filled.ok())
        return filled;

    if (existing.isSymLink() && ::unlink(encoded(target).constData()) != 0)
        return failure(write_error_reason(errno, target, 0));
    if (::renameat2(AT_FDCWD, encoded(made).constData(), AT_FDCWD, encoded(target).constData(),
                    RENAME_NOREPLACE) == 0)
        return success();
    if (errno != EEXIST)
        return failure(write_error_reason(errno, target, 0));
    // An older folder: the two change places in one step, then the old one's
    // other files move over and the rest goes with the private folder.
    if (::renameat2(AT_FDCWD, encoded(made).constData(), AT_FDCWD, encoded(target).constData(),
                    RENAME_EXCHANGE) != 0)
        return failure(write_error_reason(errno, target, 0));
    const Status kept = keep_other_entries(made, target);
    if (!kept.ok()) {
        // the teacher's files that did not move must not go with the private folder
        work.setAutoRemove(false);
        return failure(QStringLiteral("%1原有的其他文件留在“%2”。").arg(kept.error(), made));
    }
    return success();
}

} // namespace quorvel
