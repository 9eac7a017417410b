/*
 * Shows the small closing box; its button starts the installed program if the user chose that on
 * the folder page, then unloads the box. Both the choice and the folder come from the SetupFlow,
 * so install_folder must be set before the button is pressed.
 */
#include "installer/form4.h"

#include "installer/install_step.h"
#include "installer/setup_flow.h"
#include "installer/setup_pictures.h"
#include "platform/desktop/desktop.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/twips.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel_setup {

namespace {

constexpr double form_width = 3330;
constexpr double form_height = 1215;

// A caption and nothing else: no control box, no minimise or maximise.
Qt::WindowFlags finish_window_flags() {
    // CustomizeWindowHint switches off the default title-bar parts, so the title has to be asked
    // for again.
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
}

} // namespace

Form4::Form4(SetupFlow& flow) : SetupPage(flow, form_width, form_height, finish_window_flags()) {
    setWindowTitle(QStringLiteral("完成！"));
    Image1 = picture_label(this, setup_icon(SetupIcon::finished, twips_to_px(480)), 180, 120);
    Label1 = text_label(this, QStringLiteral("安装已经完成，谢谢使用！"), 780, 210, 2500, 330);
    Command1 = picture_button(this, QStringLiteral("确定"), 2100, 720, 1035, 375);
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
    Form_Load();
}

void Form4::Form_Load() {
    place_on_screen(4);
}

void Form4::Command1_Click() {
    if (m_flow.run_after_install == 1) {
        const QString program = path_in_folder(m_flow.install_folder, program_file_name);
        // A failed start only brings a message; the page is unloaded either way, as the
        // installation itself is complete.
        if (!m_flow.desktop.start_program(program))
            m_flow.dialogs.show_message(
                QStringLiteral("无法启动“%1”，请到安装目录中启动Quorvel。").arg(program),
                MessageIcon::exclamation, QStringLiteral("启动失败"));
    }
    m_flow.unload_page(this);
}

} // namespace quorvel_setup
