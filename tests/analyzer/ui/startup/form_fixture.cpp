/*
 * Builds a Module1 on the fake dialogs and desktop, points its folders at the temporary folder and
 * replaces the program's end with a counter, so that a test can run through exit and still check
 * the result.
 */
#include "form_fixture.h"

#include <QApplication>
#include <QTest>

namespace quorvel {

FormFixture::FormFixture() : module(std::make_unique<Module1>(dialogs, desktop)) {
    module->program_folder = folder.path();
    module->program_name = QStringLiteral("Quorvel");
    module->run.app_path = folder.path();
    module->end_program = [this] { ++program_ends; };
}

WindowController& FormFixture::open_windows() {
    windows = std::make_unique<WindowController>(*module);
    return *windows;
}

bool FormFixture::show_active(QWidget* window) {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

QWidget* FormFixture::focused() {
    return QApplication::focusWidget();
}

} // namespace quorvel
