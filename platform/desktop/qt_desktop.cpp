#include "platform/desktop/qt_desktop.h"

#include "platform/desktop/bgr_colour.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPalette>
#include <QProcess>
#include <QUrl>

namespace {

const char* const menu_class = "QMenu";

} // namespace

bool QtDesktop::start_program(const QString& program_file) {
    const QFileInfo info(program_file);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}

bool QtDesktop::open_document(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::uint32_t QtDesktop::menu_colour() {
    return bgr_from_colour(QApplication::palette(menu_class).color(QPalette::Window));
}

void QtDesktop::set_menu_colour(std::uint32_t bgr) {
    QPalette palette = QApplication::palette(menu_class);
    const QColor colour = colour_from_bgr(bgr);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    QApplication::setPalette(palette, menu_class);
}

void QtDesktop::clear_own_clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->ownsClipboard())
        clipboard->clear();
}
