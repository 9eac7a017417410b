#pragma once

#include "installer/install_step.h"

#include <QStringList>

namespace quorvel_setup {

// What `QuorvelSetup --uninstall DIR` removes: the installed files in the
// folder, the folder once it is empty, the desktop shortcut and the menu
// entry when they start the program of that folder, and the recorded folder
// when it still names that folder. Nothing else is touched.
struct UninstallRequest {
    QString folder;
    QString desktop_folder;
    QString applications_folder;
};

// The outcome: on failure a message naming what could not be removed.
struct UninstallResult {
    bool ok = false;
    QString message;
    QStringList removed;
};

UninstallResult uninstall_quorvel(const UninstallRequest& request,
                                  const QList<PayloadFile>& payload);

} // namespace quorvel_setup
