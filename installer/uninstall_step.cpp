#include "installer/uninstall_step.h"

#include "installer/desktop_entry.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quorvel_setup {

namespace {

// An entry starts the program of the folder when it is the one the installer
// writes for it; an entry the user changed or one of another folder stays.
bool entry_points_into(const QString& entry_path, const QString& folder) {
    QFile entry(entry_path);
    if (!entry.open(QIODevice::ReadOnly))
        return false;
    return QString::fromUtf8(entry.readAll()) == desktop_entry_text(folder);
}

} // namespace

UninstallResult uninstall_quorvel(const UninstallRequest& request,
                                  const QList<PayloadFile>& payload) {
    UninstallResult result;
    const QString folder = installation_folder_for(request.folder);
    if (!QFileInfo(folder).isDir()) {
        result.message = QStringLiteral("“%1”不是一个文件夹，没有卸载任何文件。")
                             .arg(QDir::toNativeSeparators(folder));
        return result;
    }

    QStringList targets;
    for (const QString& entry_folder : {request.desktop_folder, request.applications_folder}) {
        if (entry_folder.isEmpty())
            continue;
        const QString entry = path_in_folder(entry_folder, desktop_entry_file_name);
        if (entry_points_into(entry, folder))
            targets.append(entry);
    }
    for (const PayloadFile& file : payload)
        targets.append(path_in_folder(folder, file.file_name));
    targets.append(path_in_folder(folder, icon_file_name));

    for (const QString& path : targets) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        if (!QFile::remove(path)) {
            result.message =
                QStringLiteral("无法删除“%1”，卸载没有完成。").arg(QDir::toNativeSeparators(path));
            return result;
        }
        result.removed.append(path);
    }
    // the folder goes only when nothing of the user's is left in it
    if (QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                             QDir::NoDotAndDotDot) &&
        QDir().rmdir(folder))
        result.removed.append(folder);

    if (installation_folder_for(read_registry_value(QStringLiteral("path"))) == folder &&
        !remove_registry_value(QStringLiteral("path")))
        result.message = QStringLiteral("无法清除记录的安装路径“%1”，卸载没有完成。").arg(folder);
    result.ok = result.message.isEmpty();
    return result;
}

} // namespace quorvel_setup
