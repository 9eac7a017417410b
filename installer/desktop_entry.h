#pragma once

#include <QString>

// The text with $NAME and ${NAME} replaced by the process environment's
// values; names that are not set stay as written.
QString expand_environment(const QString& text);

// The XDG desktop entry that starts the program installed in the folder:
// target and working folder with environment variables expanded, the icon
// next to the program.
QString desktop_entry_text(const QString& install_folder);
