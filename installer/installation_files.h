#pragma once

#include <QString>

namespace quorvel_setup {

// The program file, its icon and the desktop entry's file name.
inline const QString program_file_name = QStringLiteral("Quorvel");
inline const QString icon_file_name = QStringLiteral("Quorvel.png");
inline const QString desktop_entry_file_name = QStringLiteral("Quorvel.desktop");

// "folder/name" with exactly one separator between them.
QString path_in_folder(const QString& folder, const QString& name);

} // namespace quorvel_setup
