#include "platform/desktop/qt_desktop.h"

#include "platform/desktop/bgr_colour.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPalette>
#include <QProcess>
#include <QStandardPaths>

namespace {

const char* const menu_class = "QMenu";

} // namespace

bool QtDesktop::start_program(const QString& program_file) {
    const QFileInfo info(program_file);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
}

// QDesktopServices::openUrl reports success as soon as xdg-open starts, even
// when xdg-open then finds nothing to open the file with; and without a
// desktop environment xdg-open runs the application in the foreground until
// it quits. So the handler is looked up first, and the launcher is watched,
// not waited for.
bool QtDesktop::open_document(const QString& path, QObject* context,
                              std::function<void()> when_launch_fails) {
    const QFileInfo file(path);
    if (!file.isFile())
        return false;
    const QString xdg_mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdg_open = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdg_mime.isEmpty() || xdg_open.isEmpty())
        return false;

    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    QProcess query;
    query.start(xdg_mime, {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForFinished(5000) || query.exitCode() != 0 ||
        query.readAllStandardOutput().trimmed().isEmpty())
        return false;

    auto* launcher = new QProcess(qApp);
    // no pipes: the application may outlive the launcher and write to them
    launcher->setStandardOutputFile(QProcess::nullDevice());
    launcher->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(launcher, &QProcess::finished, launcher, &QObject::deleteLater);
    if (when_launch_fails)
        QObject::connect(launcher, &QProcess::finished, context ? context : launcher,
                         [when_launch_fails](int exit_code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || exit_code != 0)
                                 when_launch_fails();
                         });
    launcher->start(xdg_open, {file.absoluteFilePath()});
    if (!launcher->waitForStarted(5000)) {
        delete launcher;
        return false;
    }
    return true;
}

std::uint32_t QtDesktop::menu_colour() {
    return bgr_from_colour(QApplication::palette(menu_class).color(QPalette::Window));
}

void QtDesktop::set_menu_colour(std::uint32_t bgr) {
    if (!m_untouched_palette) {
        m_untouched_palette = QApplication::palette(menu_class);
        m_untouched_colour = menu_colour();
    }
    if (bgr == m_untouched_colour) {
        QApplication::setPalette(*m_untouched_palette, menu_class);
        qApp->setStyleSheet(QString());
        return;
    }
    QPalette palette = QApplication::palette(menu_class);
    const QColor colour = colour_from_bgr(bgr);
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, colour);
    QApplication::setPalette(palette, menu_class);
    // Fusion paints menus lighter than their palette colour and the menu bar
    // in the window colour; a style sheet background is painted as given.
    const QString rgb =
        QStringLiteral("rgb(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
    qApp->setStyleSheet(
        QStringLiteral("QMenuBar, QMenu { background-color: %1; }"
                       "QMenu { border: 1px solid rgb(160, 160, 160); padding: 2px 0px; }"
                       "QMenu::item { padding: 3px 24px 3px 28px; background: transparent; }"
                       "QMenu::separator { height: 1px; margin: 3px 4px;"
                       " background: rgb(190, 190, 190); }"
                       "QMenu::item:selected {"
                       " background-color: palette(highlight); color: palette(highlighted-text); }"
                       "QMenu::item:disabled { color: palette(mid); }")
            .arg(rgb));
}

void QtDesktop::clear_own_clipboard() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard && clipboard->ownsClipboard())
        clipboard->clear();
}
