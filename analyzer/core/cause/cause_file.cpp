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

Result<QString> read_cause_file(const QString& path) {
    if (path.isEmpty())
        return failure(QStringLiteral("没有文件名。"));
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return failure(read_failure_reason(path));
    // Read one byte past the limit rather than trust the size, which is 0
    // for devices and pipes.
    const QByteArray bytes = file.read(cause_file_size_limit + 1);
    if (file.error() != QFileDevice::NoError)
        return failure(QStringLiteral("读取时出错。"));
    if (bytes.size() > cause_file_size_limit)
        return failure(QStringLiteral("文件超过%1 MB，不是原因分析文件。")
                           .arg(cause_file_size_limit / (1024 * 1024)));
    return success(decode_text_file(bytes));
}

QByteArray cause_file_entry(const QString& text) {
    return encode_gb18030(text + QStringLiteral("\r\n"));
}

Status append_cause_file(const QString& path, const QString& text) {
    if (path.isEmpty())
        return failure(QStringLiteral("没有文件名。"));
    const QFileInfo target(path);
    if (target.isDir())
        return failure(QStringLiteral("已有同名的文件夹。"));
    const std::optional<QByteArray> old = old_contents(path);
    if (!old)
        return failure(target.isReadable() ? QStringLiteral("读取原有文件时出错。")
                                           : QStringLiteral("没有读取原有文件的权限。"));
    return write_whole_file(path, *old + cause_file_entry(text));
}

} // namespace quorvel
