#pragma once

#include "analyzer/ui/controller/window_controller.h"
#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/fake_desktop.h"
#include "platform/dialogs/qt_dialogs.h"
#include "tests/support/modal_keys.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

namespace quorvel {

// A program run with the real Qt dialogs on the X11 desktop: keys go to the
// active window as the keyboard sends them, boxes are answered by ModalKeys.
// The desktop services only record, so no program is started.
struct DesktopFixture {
    DesktopFixture() : module(std::make_unique<Module1>(dialogs, desktop)) {
        module->program_folder = folder.path();
        module->program_name = QStringLiteral("Quorvel");
        module->run.app_path = folder.path();
        module->end_program = [] {};
    }

    QTemporaryDir folder;
    QtDialogs dialogs;
    FakeDesktop desktop;
    std::unique_ptr<Module1> module;
    // After the module, so that the windows go first.
    std::unique_ptr<WindowController> windows;
    ModalKeys boxes;

    // The course form and the entry form, hidden, as the program makes them.
    WindowController& open_windows() {
        windows = std::make_unique<WindowController>(*module);
        return *windows;
    }

    static bool show_active(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // Typed on the keyboard: the key goes to whichever control has the focus.
    static void type(QWidget* window, const QString& text) {
        for (const QChar character : text)
            QTest::keyClick(window->windowHandle(), character.toLatin1());
    }
    // With QUORVEL_SCREENSHOT_DIR set, the screen as the teacher sees it
    // (boxes included) is saved there as NAME.png, to be looked at.
    static void snapshot(const QString& name) {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QTest::qWait(150); // let the window manager and the paint catch up
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + QLatin1Char('/') + name +
                                                             QStringLiteral(".png"));
    }
    static void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
};

} // namespace quorvel
