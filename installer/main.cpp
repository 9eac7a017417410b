/*
 * Starts the installer in one of two ways, chosen by the argument count alone. With an argument it
 * runs unattended and returns that run's result; without one it opens the wizard and stays in the
 * event loop until end_program asks it to quit. Both ways install the same embedded payload.
 */
#include "installer/module1.h"
#include "installer/payload.h"
#include "installer/unattended.h"
#include "platform/desktop/qt_desktop.h"
#include "platform/dialogs/qt_dialogs.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdio>

using namespace quorvel_setup;

namespace {

QString desktop_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

// $XDG_DATA_HOME/applications, where the applications menu looks.
QString applications_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

} // namespace

int main(int argc, char* argv[]) {
    // With options the installer works without a window, so it also runs
    // where there is no display.
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        QtDesktop desktop;
        QTextStream out(stdout);
        QTextStream err(stderr);
        return run_unattended(QCoreApplication::arguments(), embedded_payload(),
                              {desktop_folder(), applications_folder()}, desktop, out, err);
    }

    QApplication app(argc, argv);
    // The wizard ends through end_program, not because Qt finds no window left open.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    QApplication::setFont(font);
    install_chinese_qt_translations();

    QtDialogs dialogs;
    QtDesktop desktop;
    Module1 module(dialogs, desktop);
    module.payload = embedded_payload();
    module.desktop_folder = desktop_folder();
    module.applications_folder = applications_folder();
    module.end_program = [] {
        // Queued, so the click handler that unloaded the page can return before the loop ends.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    module.show_page(SetupStep::welcome);
    return QApplication::exec();
}
