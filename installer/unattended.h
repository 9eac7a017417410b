#pragma once

#include "installer/install_step.h"

#include <QStringList>

class Desktop;
class QTextStream;

namespace quorvel_setup {

// Exit statuses of the unattended mode.
constexpr int unattended_ok = 0;
constexpr int unattended_failed = 1;
constexpr int unattended_usage = 64;

// The user's desktop and applications-menu folders.
struct UnattendedFolders {
    QString desktop;
    QString applications;
};

// QuorvelSetup --install DIR [--shortcut] [--run]: the wizard's install step
// without a window. QuorvelSetup --uninstall DIR: removes that installation.
// Prints the path of every file written or removed to out, the reason of a
// failure to err.
int run_unattended(const QStringList& arguments, const QList<PayloadFile>& payload,
                   const UnattendedFolders& folders, Desktop& desktop, QTextStream& out,
                   QTextStream& err);

} // namespace quorvel_setup
