#include "common/whole_file.h"

#include "common/file_failures.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray local_path(const QString& path) {
    return QFile::encodeName(path);
}

// New files get what a plain open() would give: 0666 (0777 for a program)
// less the umask. A replaced regular file keeps its own mode, and a program
// becomes runnable by whoever may read it.
mode_t mode_for(const QString& target, FileMode mode) {
    struct stat old {};
    if (::lstat(local_path(target).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        const mode_t kept = old.st_mode & 07777;
        return mode == FileMode::Executable ? kept | ((kept & 0444) >> 2) : kept;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return (mode == FileMode::Executable ? 0777 : 0666) & ~mask;
}

bool sync_and_close(int fd) {
    const bool synced = ::fsync(fd) == 0;
    const int sync_error = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced)
        errno = sync_error;
    return synced && closed;
}

// Makes the folder's entry for the rename durable; failure changes nothing
// the user could act on, so it is not reported.
void sync_folder(const QString& target) {
    const int fd = ::open(local_path(QFileInfo(target).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// mkstemp in the target's folder, so the rename never crosses a file system.
int make_temporary(const QString& target, QString& temporary) {
    const QFileInfo info(target);
    QByteArray name = local_path(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                 QStringLiteral(".XXXXXX"));
    // a name at the limit of its folder still gets a temporary of its own
    const qsizetype slash = name.lastIndexOf('/');
    if (name.size() - slash - 1 > 255)
        name = local_path(info.absolutePath()) + "/.quorvel-write.XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        temporary = QFile::decodeName(name);
    return fd;
}

bool target_is_folder(const QString& path) {
    struct stat st {};
    return ::lstat(local_path(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// rename() without replacing: renameat2 where the file system has it, else a
// hard link, which fails just as atomically when the name is taken.
int rename_keeping_existing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

// Whether a file-size limit is in force (ulimit -f). A writer that missed
// its own short writes leaves no error number, so under a limit the limit is
// the likely cause of a failure nothing else explains.
bool file_size_limited() {
    struct rlimit limit {};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

// Writes every byte into the file, or gives the errno that stopped it.
int write_all(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(local_path(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, data, size_t(left));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // a short write of 0 bytes is a full disk by another name
            const int error_number = wrote == 0 ? ENOSPC : errno;
            ::close(fd);
            return error_number;
        }
        data += wrote;
        left -= wrote;
    }
    return ::close(fd) == 0 ? 0 : errno;
}

} // namespace

QString write_error_reason(int error_number, const QString& path, qint64 size) {
    switch (error_number) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("磁盘空间不足。");
    case EROFS:
        return QStringLiteral("磁盘是只读的。");
    case ENAMETOOLONG:
        return QStringLiteral("文件名太长。");
    case EIO:
        return QStringLiteral("磁盘读写出错。");
    default:
        return save_failure_reason(path, size);
    }
}

Status write_whole_file(const QString& path, const QByteArray& bytes, FileMode mode) {
    PendingFile pending(path, mode);
    if (pending.temporary_path().isEmpty())
        return failure(pending.reason());
    if (const int error_number = write_all(pending.temporary_path(), bytes); error_number != 0)
        return failure(write_error_reason(error_number, path, bytes.size()));
    return pending.commit();
}

PendingFile::PendingFile(const QString& target_path, FileMode mode)
    : m_target(target_path), m_mode(mode) {
    if (m_target.isEmpty()) {
        m_reason = QStringLiteral("没有文件名。");
        return;
    }
    if (target_is_folder(m_target)) {
        m_reason = QStringLiteral("已有同名的文件夹。");
        return;
    }
    const int fd = make_temporary(m_target, m_temporary);
    if (fd < 0) {
        m_reason = write_error_reason(errno, m_target, 0);
        return;
    }
    ::close(fd);
}

PendingFile::~PendingFile() {
    if (!m_temporary.isEmpty())
        ::unlink(local_path(m_temporary).constData());
}

QString PendingFile::failure_reason(qint64 expected_size) const {
    const qint64 written = m_temporary.isEmpty() ? 0 : QFileInfo(m_temporary).size();
    const qint64 size = std::max(written, expected_size);
    const QString found = write_error_reason(0, m_target, size);
    // "写入文件时出错。" is save_failure_reason's answer when nothing explains it
    if (found == QStringLiteral("写入文件时出错。") && file_size_limited())
        return write_error_reason(EFBIG, m_target, size);
    return found;
}

Status PendingFile::commit(Target target) {
    if (m_temporary.isEmpty())
        return failure(m_reason);
    const QByteArray temporary = local_path(m_temporary);
    const mode_t file_mode = mode_for(m_target, m_mode);
    int error_number = 0;
    const int fd = ::open(temporary.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error_number = errno;
    } else if (::fchmod(fd, file_mode) != 0) {
        error_number = errno;
        ::close(fd);
    } else if (!sync_and_close(fd)) {
        error_number = errno;
    }
    if (error_number == 0) {
        if (target == Target::keep_existing)
            error_number = rename_keeping_existing(temporary, local_path(m_target));
        else if (::rename(temporary.constData(), local_path(m_target).constData()) != 0)
            error_number = errno;
    }
    if (error_number == EEXIST && target == Target::keep_existing)
        return failure(QStringLiteral("已有同名的文件。"));
    if (error_number != 0)
        return failure(write_error_reason(error_number, m_target, QFileInfo(m_temporary).size()));
    m_temporary.clear();
    sync_folder(m_target);
    return success();
}
