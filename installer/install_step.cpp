#include "installer/install_step.h"

#include "common/gbk_codec.h"
#include "installer/desktop_entry.h"
#include "installer/program_icon.h"
#include "platform/registry/registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

namespace {

bool is_separator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Writes the whole file through a temporary file in the same folder, so an
// older, longer file is either replaced completely or left as it was.
bool write_whole_file(const QString& path, const QByteArray& bytes, bool executable) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    if (!executable)
        return true;
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

QString write_failure(const QString& path) {
    return QStringLiteral("无法写入文件“%1”，安装没有完成。").arg(QDir::toNativeSeparators(path));
}

std::optional<QString> folder_refusal(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral("请选择安装路径。");
    if (encode_gb18030(folder).size() > longest_folder_bytes)
        return QStringLiteral("安装路径“%1”太长，请选择一个较短的路径。").arg(folder);
    return std::nullopt;
}

// One level only: a folder whose parent is missing is not made.
bool make_install_folder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    return QDir().mkdir(folder);
}

QByteArray icon_png() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    program_icon_image(64).save(&buffer, "PNG");
    return bytes;
}

} // namespace

QString folder_without_trailing_separator(const QString& typed) {
    qsizetype end = typed.size();
    while (end > 1 && typed[end - 1] == QLatin1Char('/'))
        --end;
    return typed.left(end);
}

QString folder_from_browse(const QString& chosen) {
    if (!chosen.isEmpty() && is_separator(chosen.back()))
        return chosen + program_file_name;
    return chosen + QLatin1Char('/') + program_file_name;
}

QString path_in_folder(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

InstallResult install_quorvel(const InstallRequest& request, const QList<PayloadFile>& payload,
                              const std::function<void(const QString&)>& on_written) {
    InstallResult result;
    result.folder = folder_without_trailing_separator(request.folder);
    const QString& folder = result.folder;
    if (const std::optional<QString> refusal = folder_refusal(folder)) {
        result.message = *refusal;
        return result;
    }
    if (!make_install_folder(folder)) {
        result.message = QStringLiteral("无法创建安装目录“%1”，请确认上一级目录存在并且可以写入。")
                             .arg(QDir::toNativeSeparators(folder));
        return result;
    }

    const auto written = [&](const QString& path) {
        if (on_written)
            on_written(path);
    };
    for (const PayloadFile& file : payload) {
        const QString path = path_in_folder(folder, file.file_name);
        QFile source(file.source);
        if (!source.open(QIODevice::ReadOnly)) {
            result.message =
                QStringLiteral("安装程序缺少文件“%1”，请重新获取安装程序。").arg(file.file_name);
            return result;
        }
        if (!write_whole_file(path, source.readAll(), file.executable)) {
            result.message = write_failure(path);
            return result;
        }
        written(path);
    }
    const QString icon_path = path_in_folder(folder, icon_file_name);
    if (!write_whole_file(icon_path, icon_png(), false)) {
        result.message = write_failure(icon_path);
        return result;
    }
    written(icon_path);

    if (request.make_shortcut) {
        const QString entry_path = path_in_folder(request.desktop_folder, desktop_entry_file_name);
        // A launcher on the desktop must be executable to be started from there.
        if (!QDir().mkpath(request.desktop_folder) ||
            !write_whole_file(entry_path, desktop_entry_text(folder).toUtf8(), true)) {
            result.message = QStringLiteral("无法在桌面上建立快捷方式“%1”，安装没有完成。")
                                 .arg(QDir::toNativeSeparators(entry_path));
            return result;
        }
        written(entry_path);
    }

    if (!write_registry_value(QStringLiteral("path"), folder)) {
        result.message = QStringLiteral("无法记录安装路径“%1”，安装没有完成。").arg(folder);
        return result;
    }
    result.ok = true;
    return result;
}
