#include "analyzer/results/cause_file.h"

#include "common/file_failures.h"
#include "common/gbk_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

// Copies the old file into the new one piece by piece, so a large file is
// never held in memory whole.
bool copy_old_contents(const QString& path, QSaveFile& out) {
    QFile old(path);
    if (!old.exists())
        return true;
    if (!old.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 chunk = 1024 * 1024;
    while (true) {
        const QByteArray bytes = old.read(chunk);
        if (old.error() != QFileDevice::NoError)
            return false;
        if (bytes.isEmpty())
            return true;
        if (out.write(bytes) != bytes.size())
            return false;
    }
}

} // namespace

CauseFileRead read_cause_file(const QString& path) {
    CauseFileRead read;
    if (path.isEmpty()) {
        read.error = QStringLiteral("没有文件名。");
        return read;
    }
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        read.error = read_failure_reason(path);
        return read;
    }
    // Read one byte past the limit rather than trust the size, which is 0
    // for devices and pipes.
    const QByteArray bytes = file.read(cause_file_size_limit + 1);
    if (file.error() != QFileDevice::NoError) {
        read.error = QStringLiteral("读取时出错。");
        return read;
    }
    if (bytes.size() > cause_file_size_limit) {
        read.error = QStringLiteral("文件超过%1 MB，不是原因分析文件。")
                         .arg(cause_file_size_limit / (1024 * 1024));
        return read;
    }
    read.text = decode_gb18030(bytes);
    read.ok = true;
    return read;
}

QByteArray cause_file_entry(const QString& text) {
    return encode_gb18030(text + QStringLiteral("\r\n"));
}

CauseFileSaved append_cause_file(const QString& path, const QString& text) {
    CauseFileSaved saved;
    if (path.isEmpty()) {
        saved.error = QStringLiteral("没有文件名。");
        return saved;
    }
    const QByteArray entry = cause_file_entry(text);
    const QFileInfo target(path);
    QSaveFile file(path);
    if (!target.isDir() && file.open(QIODevice::WriteOnly)) {
        // The save file's commit does not notice a failing last flush (a
        // full disk, say) and would rename a cut-off file over the old one,
        // so the flush is checked here.
        if (!copy_old_contents(path, file) || file.write(entry) != entry.size() || !file.flush())
            file.cancelWriting();
        saved.ok = file.commit();
    }
    if (!saved.ok)
        saved.error = target.exists() && !target.isReadable()
                          ? QStringLiteral("没有读取原有文件的权限。")
                          : save_failure_reason(path, target.size() + entry.size());
    return saved;
}
