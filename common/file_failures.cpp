/*
 * Finds the reason for a failed read or write by examining the path afterwards; the first check
 * that matches gives the message, and a general one remains if none does.
 */
#include "common/file_failures.h"

#include <QFileInfo>
#include <QStorageInfo>

QString read_failure_reason(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("文件不存在。");
    if (info.isDir())
        return QStringLiteral("这是一个文件夹。");
    if (!info.isReadable())
        return QStringLiteral("没有读取该文件的权限。");
    return QStringLiteral("读取时出错。");
}

QString save_failure_reason(const QString& path, qint64 size) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    // Checked before the missing-folder case, since a file in the folder's place also fails
    // isDir().
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("“%1”是一个文件，不是文件夹。").arg(folder.fileName());
    if (!folder.isDir())
        return QStringLiteral("文件夹不存在。");
    if (target.isDir())
        return QStringLiteral("已有同名的文件夹。");
    if (!folder.isWritable())
        return QStringLiteral("没有写入该文件夹的权限。");
    if (target.exists() && !target.isWritable())
        return QStringLiteral("文件是只读的。");
    const QStorageInfo storage(folder.absoluteFilePath());
    constexpr qint64 margin = 64 * 1024; // a file takes whole blocks
    // Saving 1,000,000 bytes needs 1,065,536 available. An invalid storage or a negative count is
    // not compared.
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < size + margin)
        return QStringLiteral("磁盘空间不足。");
    return QStringLiteral("写入文件时出错。");
}
