/*
 * Prepares a run: saves the menu colour, finds the installation folder, and shows the course form
 * only if the report template is there.
 */
#include "analyzer/ui/startup/startup.h"

#include "analyzer/ui/startup/module1.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/registry/registry.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace quorvel {

namespace {

bool template_present(const QString& folder) {
    // An empty folder would test a file at the root of the file system.
    return !folder.isEmpty() && QFileInfo(folder + QLatin1Char('/') + template_file_name).isFile();
}

} // namespace

bool start_quorvel(Module1& module, QWidget& course_form) {
    module.run.saved_menu_color = module.desktop.menu_colour();
    // Must be set before the form is shown, as its new-copy and manual buttons build their paths
    // from app_path.
    module.run.app_path = installation_folder_from_registry();
    if (!template_present(module.run.app_path)) {
        module.dialogs.show_message(
            QStringLiteral("由于应用程序目录下无“Quorvel表.docx”，程序即将退出。") +
                QStringLiteral("\n\r") + QStringLiteral("将文件路径恢复到安装路径或重安装。"),
            MessageIcon::information, QStringLiteral("文件丢失"));
        return false;
    }
    course_form.show();
    return true;
}

void apply_program_font() {
    // If this family is not installed, Qt substitutes another.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(9);
    QApplication::setFont(font);
}

} // namespace quorvel
