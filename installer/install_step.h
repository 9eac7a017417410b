#pragma once

#include "installer/installation_files.h"

#include "common/result.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvel_setup {

// One file the installer carries: where its bytes come from (a resource or,
// in tests, any readable file) and the name it gets in the folder.
struct PayloadFile {
    QString file_name;
    QString source;
    bool executable = false;
};

// What the user asked for on the folder page (or on the command line).
struct InstallRequest {
    QString folder;
    bool make_shortcut = false;
    // The user's desktop folder, where the shortcut goes.
    QString desktop_folder;
    // The applications menu's folder ($XDG_DATA_HOME/applications), where the
    // menu entry always goes; none when empty.
    QString applications_folder;
};

// The analysis program reads at most 250 bytes including the closing zero.
constexpr int longest_folder_bytes = 249;

// The typed folder without trailing "/", so every path built from it has
// single separators; "/" itself stays.
QString folder_without_trailing_separator(const QString& typed);

// The folder installed into and recorded for what the user typed: blanks
// around it dropped (the program drops them when it reads the registry), a
// leading "~" for the home folder, a relative folder taken from the working
// folder (the program starts from elsewhere), no trailing "/". "$NAME" is
// part of the name and stays as typed.
QString installation_folder_for(const QString& typed);

// The folder box text for a folder chosen in the browse dialog: a root
// ("/", "D:/") gets "Quorvel" appended, any other folder "/Quorvel".
QString folder_from_browse(const QString& chosen);

// Creates the folder given by installation_folder_for (one level), writes the
// payload in its order and the program's icon, makes the desktop entry when
// asked, the applications-menu entry, and only then records the folder in the registry, so a failed
// installation leaves the recorded folder as it was. Each file is replaced as
// a whole or left untouched; a link at its name is replaced, not followed.
// on_written is told the path of every file once it is complete. The value is
// the folder used, without trailing separators; the error names the folder or
// file that failed, ready to show.
Result<QString> install_quorvel(const InstallRequest& request, const QList<PayloadFile>& payload,
                                const std::function<void(const QString&)>& on_written = {});

} // namespace quorvel_setup
