/*
 * Joins a folder and a name, so that "/" gives "/Quorvel" and not "//Quorvel".
 */
#include "installer/installation_files.h"

namespace quorvel_setup {

QString path_in_folder(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace quorvel_setup
