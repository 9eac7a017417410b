#pragma once

#include <QString>

namespace quorvel_setup {

// The XDG desktop entry that starts the program installed in the folder:
// target, working folder and the icon next to the program, each naming the
// folder literally ("$HOME" in a folder's name is part of the name, not a
// variable), quoted so no launcher expands anything in it.
QString desktop_entry_text(const QString& install_folder);

} // namespace quorvel_setup
