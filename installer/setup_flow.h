#pragma once

#include "installer/install_step.h"

#include <QString>

class Dialogs;
class Desktop;
class QWidget;

namespace quorvel_setup {

// The pages of the wizard, in the order the user meets them.
enum class SetupStep { welcome, licence, folder, finish };

// What a page of the wizard reaches: the installer's shared state and the
// move to another page. The pages know only this, not the page list.
class SetupFlow {
  public:
    SetupFlow(Dialogs& dialogs, Desktop& desktop) : dialogs(dialogs), desktop(desktop) {}
    SetupFlow(const SetupFlow&) = delete;
    SetupFlow& operator=(const SetupFlow&) = delete;
    virtual ~SetupFlow() = default;

    Dialogs& dialogs;
    Desktop& desktop;
    // What the install step writes and where the desktop entry goes.
    QList<PayloadFile> payload;
    QString desktop_folder;
    QString applications_folder;

    // The folder of the last successful install step.
    QString install_folder;
    // 1 while the folder page's box "安装后运行程序" is ticked.
    int run_after_install = 0;

    // Loads and shows the page, then unloads the one shown before.
    virtual void show_page(SetupStep step) = 0;
    // Unloads the page; with no page left the installer ends.
    virtual void unload_page(QWidget* page) = 0;
};

} // namespace quorvel_setup
