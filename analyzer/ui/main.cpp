/*
 * Brings up the Qt application, then builds the dialogs, the desktop, the module and the windows
 * in turn; the event loop runs only if start_quorvel succeeds.
 */
#include "analyzer/ui/controller/window_controller.h"
#include "analyzer/ui/startup/form1.h"
#include "analyzer/ui/startup/module1.h"
#include "analyzer/ui/startup/startup.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/dialogs/qt_dialogs.h"

#include <QApplication>

using namespace quorvel;

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The program ends through its exit clean-up, not when a window hides.
    QApplication::setQuitOnLastWindowClosed(false);
    apply_program_font();
    install_chinese_qt_translations();

    // Locals are destroyed in reverse order, so the windows go before the module they were given.
    QtDialogs dialogs;
    QtDesktop desktop;
    Module1 module(dialogs, desktop);
    WindowController windows(module);
    if (!start_quorvel(module, *windows.course_form()))
        return 0;
    return QApplication::exec();
}
