/*
 * Turns an install request into files on disk and one registry value. The folder's spelling is
 * settled once at the start, so the length check, the file paths, the desktop entries and the
 * recorded value all use the same string. Each step depends on the ones before it, and the first
 * failure returns at once with a message to show. Files written before a failure stay, since
 * nothing here removes them; a later run into the same folder replaces them by name.
 */
#include "installer/install_step.h"

#include "common/gbk_codec.h"
#include "common/whole_file.h"
#include "installer/desktop_entry.h"
#include "installer/program_icon.h"
#include "platform/registry/registry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace quorvel_setup {

namespace {

bool is_separator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

QString write_failure(const QString& path, const QString& reason) {
    // Both values go into one arg call, so a "%2" inside the path is not mistaken for the place of
    // the reason.
    return QStringLiteral("无法写入文件“%1”：%2安装没有完成。")
        .arg(QDir::toNativeSeparators(path), reason);
}

std::optional<QString> folder_refusal(const QString& folder) {
    if (folder.isEmpty())
        return QStringLiteral("请选择安装路径。");
    // Counts encoded bytes, not characters: "/" and 124 two-byte Chinese characters make 1 + 248 =
    // 249 and pass, one more letter makes 250 and is refused.
    if (encode_gb18030(folder).size() > longest_folder_bytes)
        return QStringLiteral("安装路径“%1”太长（最多%2个字节，一个汉字算2个字节），"
                              "请选择一个较短的路径。")
            .arg(folder)
            .arg(longest_folder_bytes);
    return std::nullopt;
}

// One level only: a folder whose parent is missing is not made.
bool make_install_folder(const QString& folder) {
    const QFileInfo info(folder);
    // An existing folder is accepted as it is, which allows installing over an earlier copy; mkdir
    // would report failure for it.
    if (info.isDir())
        return true;
    return QDir().mkdir(folder);
}

// "~" and "~/..." only; "~name" stays a name of its own.
QString with_home_expanded(const QString& folder) {
    if (folder == QLatin1String("~"))
        return QDir::homePath();
    // With the home folder "/home/u", "~/apps" becomes "/home/u/apps". A bare "~/" becomes
    // "/home/u/", and the caller drops the last "/".
    if (folder.startsWith(QLatin1String("~/")))
        return path_in_folder(QDir::homePath(), folder.mid(2));
    return folder;
}

// Encodes the icon in memory, so it can be written by write_whole_file like the payload.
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
    // Stopping at one character keeps the root: "/opt//" becomes "/opt" and "//" becomes "/".
    // Empty text stays empty.
    while (end > 1 && typed[end - 1] == QLatin1Char('/'))
        --end;
    return typed.left(end);
}

QString folder_from_browse(const QString& chosen) {
    if (!chosen.isEmpty() && is_separator(chosen.back()))
        return chosen + program_file_name;
    return chosen + QLatin1Char('/') + program_file_name;
}

QString installation_folder_for(const QString& typed) {
    const QString folder = with_home_expanded(typed.trimmed());
    // Empty text is passed through for folder_refusal to report; made absolute, it would turn into
    // the working folder.
    if (folder.isEmpty() || QDir::isAbsolutePath(folder))
        return folder_without_trailing_separator(folder);
    // From the working folder "/opt/tools", "../apps/" becomes "/opt/apps"; cleanPath resolves the
    // ".." and drops the trailing separator.
    return QDir::cleanPath(QDir::current().absoluteFilePath(folder));
}

Result<QString> install_quorvel(const InstallRequest& request, const QList<PayloadFile>& payload,
                                const std::function<void(const QString&)>& on_written) {
    const QString folder = installation_folder_for(request.folder);
    // Checked before the disk is touched, so a refused folder leaves nothing behind.
    if (const std::optional<QString> refusal = folder_refusal(folder)) {
        return failure(*refusal);
    }
    if (!make_install_folder(folder)) {
        return failure(QStringLiteral("无法创建安装目录“%1”，请确认上一级目录存在并且可以写入。")
                           .arg(QDir::toNativeSeparators(folder)));
    }

    // Calling an empty std::function throws, so the test for a missing callback is kept here, in
    // one place.
    const auto written = [&](const QString& path) {
        if (on_written)
            on_written(path);
    };
    for (const PayloadFile& file : payload) {
        const QString path = path_in_folder(folder, file.file_name);
        QFile source(file.source);
        if (!source.open(QIODevice::ReadOnly)) {
            return failure(
                QStringLiteral("安装程序缺少文件“%1”，请重新获取安装程序。").arg(file.file_name));
        }
        const Status write = write_whole_file(
            path, source.readAll(), file.executable ? FileMode::Executable : FileMode::Normal);
        if (!write.ok()) {
            return failure(write_failure(path, write.error()));
        }
        written(path);
    }
    const QString icon_path = path_in_folder(folder, icon_file_name);
    const Status icon_write = write_whole_file(icon_path, icon_png());
    if (!icon_write.ok()) {
        return failure(write_failure(icon_path, icon_write.error()));
    }
    written(icon_path);

    if (request.make_shortcut) {
        const QString entry_path = path_in_folder(request.desktop_folder, desktop_entry_file_name);
        // Unlike the installation folder, missing parent folders are created here; mkpath also
        // succeeds when the folder already exists.
        if (!QDir().mkpath(request.desktop_folder)) {
            return failure(QStringLiteral("无法在桌面上建立快捷方式“%1”：桌面文件夹不能创建。"
                                          "安装没有完成。")
                               .arg(QDir::toNativeSeparators(entry_path)));
        }
        // A launcher on the desktop must be executable to be started from there.
        const Status entry_write =
            write_whole_file(entry_path, desktop_entry_text(folder).toUtf8(), FileMode::Executable);
        if (!entry_write.ok()) {
            return failure(QStringLiteral("无法在桌面上建立快捷方式“%1”：%2安装没有完成。")
                               .arg(QDir::toNativeSeparators(entry_path), entry_write.error()));
        }
        written(entry_path);
    }

    if (!request.applications_folder.isEmpty()) {
        const QString entry_path =
            path_in_folder(request.applications_folder, desktop_entry_file_name);
        // A folder that cannot be created is turned into a failed Status as well, so both failures
        // share the message below.
        const Status entry_write =
            QDir().mkpath(request.applications_folder)
                ? write_whole_file(entry_path, desktop_entry_text(folder).toUtf8())
                : Status(failure(QStringLiteral("菜单文件夹不能创建。")));
        if (!entry_write.ok()) {
            return failure(QStringLiteral("无法在应用程序菜单中建立“%1”：%2安装没有完成。")
                               .arg(QDir::toNativeSeparators(entry_path), entry_write.error()));
        }
        written(entry_path);
    }

    if (!write_registry_value(QStringLiteral("path"), folder)) {
        return failure(QStringLiteral("无法记录安装路径“%1”，安装没有完成。").arg(folder));
    }
    return success(folder);
}

} // namespace quorvel_setup
