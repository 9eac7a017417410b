#include "common/temp_paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kReportPicture[] = "频数分布.bmp";
const char kChartPicture[] = "频数分布1.bmp";

// The folder made for this process, and the process it was made for.
struct FolderState {
    std::mutex mutex;
    QString folder;
    pid_t pid = 0;
};

FolderState& state() {
    static FolderState s;
    return s;
}

// A descriptor that closes itself.
class Fd {
  public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

  private:
    int m_fd;
};

// Checks an open folder is a real folder of ours and gives it mode 0700.
bool make_private(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return (st.st_mode & 07777) == 0700 || fchmod(fd, 0700) == 0;
}

// Opens the folder `name` in the folder `dirfd` (AT_FDCWD for a path),
// creating it with mode 0700 when missing. A symbolic link, a non-folder or a
// folder of another user is refused (-1).
int open_private_folder(int dirfd, const QByteArray& name) {
    if (mkdirat(dirfd, name.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    Fd fd(openat(dirfd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || !make_private(fd.get()))
        return -1;
    return fd.release();
}

// A base folder we may create our folder in: an existing folder of ours that
// we can write to.
bool usable_base(const QString& dir) {
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return false;
    const QByteArray path = QFile::encodeName(dir);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

// <base>/Quorvel/<pid>, or empty when either folder is refused.
QString standard_folder(const QString& base, const QByteArray& pid) {
    Fd quorvel(open_private_folder(AT_FDCWD, QFile::encodeName(base + QStringLiteral("/Quorvel"))));
    if (!quorvel.valid())
        return QString();
    Fd own(open_private_folder(quorvel.get(), pid));
    if (!own.valid())
        return QString();
    return base + QStringLiteral("/Quorvel/") + QString::fromLatin1(pid);
}

// The system's temporary folder (/tmp) belongs to root and is shared: a
// folder there is made by mkdtemp, which never reuses a name, and the
// sticky bit keeps others from renaming or removing it.
bool usable_shared_base(const QString& dir) {
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return false;
    const QByteArray path = QFile::encodeName(dir);
    struct stat st;
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    if (st.st_uid != geteuid() && !(st.st_mode & S_ISVTX))
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

// A fresh folder <dir>/Quorvel-<pid>-XXXXXX made by mkdtemp, or empty.
QString fresh_folder(const QString& dir, const QByteArray& pid, bool shared_base = false) {
    if (!(shared_base ? usable_shared_base(dir) : usable_base(dir)))
        return QString();
    QByteArray pattern = QFile::encodeName(dir) + "/Quorvel-" + pid + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return QString();
    Fd fd(::open(pattern.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() || !make_private(fd.get()))
        return QString();
    return QFile::decodeName(pattern);
}

QString cache_base() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    QDir().mkpath(cache);
    return cache;
}

QString make_folder() {
    const QByteArray pid = QByteArray::number(qint64(getpid()));
    QString base = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!usable_base(base))
        base = cache_base();
    if (usable_base(base)) {
        QString folder = standard_folder(base, pid);
        if (folder.isEmpty())
            folder = fresh_folder(base, pid);
        if (!folder.isEmpty())
            return folder;
    }
    return fresh_folder(QDir::tempPath(), pid, true);
}

// The remembered folder when it is still a private folder of this process.
bool still_valid(const FolderState& s) {
    if (s.folder.isEmpty() || s.pid != getpid())
        return false;
    Fd fd(::open(QFile::encodeName(s.folder).constData(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return fd.valid() && make_private(fd.get());
}

QString picture_path(const char* name) {
    const QString folder = temp_picture_folder();
    if (folder.isEmpty())
        return QString();
    return folder + u'/' + QString::fromUtf8(name);
}

// Deletes the two pictures inside the remembered folder, never through a
// link put in its place. The caller holds the state's lock.
void delete_pictures(const FolderState& s) {
    if (s.folder.isEmpty() || s.pid != getpid())
        return;
    Fd fd(::open(QFile::encodeName(s.folder).constData(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.valid() && make_private(fd.get())) {
        unlinkat(fd.get(), kReportPicture, 0);
        unlinkat(fd.get(), kChartPicture, 0);
    }
}

} // namespace

QString temp_picture_folder() {
    FolderState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (!still_valid(s)) {
        s.folder = make_folder();
        s.pid = getpid();
    }
    return s.folder;
}

QString report_picture_path() {
    return picture_path(kReportPicture);
}

QString chart_picture_path() {
    return picture_path(kChartPicture);
}

void remove_temp_pictures() {
    FolderState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    delete_pictures(s);
}

void remove_temp_picture_folder() {
    FolderState& s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    if (s.folder.isEmpty() || s.pid != getpid()) {
        s.folder.clear();
        return;
    }
    delete_pictures(s);
    ::rmdir(QFile::encodeName(s.folder).constData()); // only when empty; never a link
    s.folder.clear();
}
