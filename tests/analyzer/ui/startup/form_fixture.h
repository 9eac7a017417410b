#pragma once

#include "analyzer/ui/controller/window_controller.h"
#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/dialogs/fake_dialogs.h"

#include <QTemporaryDir>

#include <memory>

namespace quorvel {

// A program run with scripted dialogs and a recording desktop: the
// installation and program folders are one private temporary folder.
struct FormFixture {
    FormFixture();

    QTemporaryDir folder;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    std::unique_ptr<Module1> module;
    // After the module, so that the windows go first.
    std::unique_ptr<WindowController> windows;
    int program_ends = 0;

    // The course form and the entry form, hidden, as the program makes them.
    WindowController& open_windows();

    // Shows the window and waits until it is active, so focus works.
    static bool show_active(QWidget* window);
    static QWidget* focused();
};

} // namespace quorvel
