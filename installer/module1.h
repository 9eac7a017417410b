#pragma once

#include "installer/install_step.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class Dialogs;
class Desktop;

// The pages of the wizard, in the order the user meets them.
enum class SetupStep { welcome, licence, folder, finish };

// The installer's shared state and its page switching: exactly one page is
// loaded at a time, and the installer ends when the last one is unloaded.
class Module1 {
  public:
    Module1(Dialogs& dialogs, Desktop& desktop);
    Module1(const Module1&) = delete;
    Module1& operator=(const Module1&) = delete;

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

    // Ends the installer's event loop.
    std::function<void()> end_program;

    // Loads and shows the page, then unloads the one shown before.
    void show_page(SetupStep step);
    // Unloads the page; with no page left the installer ends.
    void unload_page(QWidget* page);
    QWidget* current_page() const { return m_page; }

  private:
    QPointer<QWidget> m_page;
};
