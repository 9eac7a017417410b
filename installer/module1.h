#pragma once

#include "installer/setup_flow.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorvel_setup {

// The installer's page switching: exactly one page is loaded at a time, and
// the installer ends when the last one is unloaded.
class Module1 : public SetupFlow {
  public:
    Module1(Dialogs& dialogs, Desktop& desktop);

    // Ends the installer's event loop.
    std::function<void()> end_program;

    void show_page(SetupStep step) override;
    void unload_page(QWidget* page) override;
    QWidget* current_page() const { return m_page; }

  private:
    QPointer<QWidget> m_page;
};

} // namespace quorvel_setup
