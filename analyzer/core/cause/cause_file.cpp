#include "analyzer/core/cause/cause_file.h"

#include "common/file_failures.h"
#include "common/gbk_codec.h"
#include "common/text_decoding.h"
#include "common/whole_file.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace quorvel {

namespace {

// The old contents to be kept in front of the new text; nullopt when the
// file exists but cannot be read.
std::optional<QByteArray> old_contents(const QString& path) {
    QFile old(path);
    if (!old.exists())
        return QByteArray();
    if (!old.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = old.readAll();
    if (old.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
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
    read.text = decode_text_file(bytes);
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
    const QFileInfo target(path);
    if (target.isDir()) {
        saved.error = QStringLiteral("已有同名的文件夹。");
        return saved;
    }
    const std::optional<QByteArray> old = old_contents(path);
    if (!old) {
        saved.error = target.isReadable() ? QStringLiteral("读取原有文件时出错。")
                                          : QStringLiteral("没有读取原有文件的权限。");
        return saved;
    }
    const WholeFileWrite written = write_whole_file(path, *old + cause_file_entry(text));
    saved.ok = written.ok;
    saved.error = written.reason;
    return saved;
}

} // namespace quorvel
