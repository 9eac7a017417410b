/*
 * Collects the installation folder and two choices, runs the installation and moves to the finish
 * page only when it succeeds. The folder and the shortcut choice stay in the widgets until
 * Command2_Click packs them into an InstallRequest. The run-after choice goes to the shared
 * SetupFlow at each click, because the finish page reads it after this page is gone. On failure
 * the page stays open with its contents, so the user can correct the folder and press again.
 */
#include "installer/form3.h"

#include "installer/install_step.h"
#include "installer/setup_flow.h"
#include "installer/setup_pictures.h"
#include "platform/dialogs/dialogs.h"
#include "platform/widgets/twips.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel_setup {

namespace {

constexpr double form_width = 7395;
constexpr double form_height = 5325;

} // namespace

Form3::Form3(SetupFlow& flow) : SetupPage(flow, form_width, form_height, page_window_flags()) {
    setWindowTitle(QStringLiteral("Setup-Quorvel"));
    Picture1 = white_box(this, 0, 0, form_width, 960);
    Label1 = text_label(Picture1, QStringLiteral("请选择安装路径"), 240, 150, 3000, 330, 9, true);
    Label2 =
        text_label(Picture1, QStringLiteral("Quorvel将安装在选择的路径下"), 480, 540, 4200, 330);
    Image1[0] = picture_label(Picture1, setup_icon(SetupIcon::disk, twips_to_px(600)), 5880, 180);
    Image1[1] = picture_label(Picture1, setup_icon(SetupIcon::folder, twips_to_px(600)), 6600, 180);

    Frame1 = new QGroupBox(this);
    place_in_twips(Frame1, 60, 1080, form_width - 120, 3600);
    Label3 =
        text_label(Frame1, QStringLiteral("选择磁盘和文件夹确定安装路径："), 180, 420, 6000, 330);
    Text1 = new QLineEdit(Frame1);
    place_in_twips(Text1, 120, 900, 6405, 375);
    Text1->setStyleSheet(QStringLiteral("color: blue;"));
    Command4 = picture_button(Frame1, QStringLiteral("浏览"), 6570, 900, 630, 375);
    Check1 = new QCheckBox(QStringLiteral("在桌面上建立快捷方式"), Frame1);
    place_in_twips(Check1, 180, 1740, 4000, 330);
    Check2 = new QCheckBox(QStringLiteral("安装后运行程序"), Frame1);
    place_in_twips(Check2, 180, 2280, 4000, 330);

    Command1 = picture_button(this, QStringLiteral("上一步"), 3180, 4815);
    Command2[0] = picture_button(this, QStringLiteral("确定"), 4560, 4815);
    Command3 = picture_button(this, QStringLiteral("取消"), 5940, 4815);

    connect(Text1, &QLineEdit::textChanged, this, &Form3::Text1_Change);
    connect(Command4, &QPushButton::clicked, this, &Form3::Command4_Click);
    // The clicked signal comes from the user, not from setChecked, so restoring the box in
    // Form_Load does not write back to the flow.
    connect(Check2, &QCheckBox::clicked, this, &Form3::Check2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    // clicked carries a bool, which a direct connection would pass on as the index; the lambda
    // passes 0 instead.
    connect(Command2[0], &QPushButton::clicked, this, [this] { Command2_Click(0); });
    connect(Command3, &QPushButton::clicked, this, &Form3::Command3_Click);
    Form_Load();
}

void Form3::Form_Load() {
    place_on_screen(3);
    // The flag outlives the page, so the box shows what will happen.
    Check2->setChecked(m_flow.run_after_install == 1);
}

void Form3::Text1_Change() {
    // textChanged reports typing and setText alike, so a folder taken from the browse dialog
    // changes the caption too.
    Label3->setText(QStringLiteral("确定把Quorvel安装在如下目录？"));
}

void Form3::Command4_Click() {
    Text1->setFocus(Qt::OtherFocusReason);
    // the dialog opens on the desktop, or the home folder where there is none
    const QString start =
        QFileInfo(m_flow.desktop_folder).isDir() ? m_flow.desktop_folder : QDir::homePath();
    const std::optional<QString> chosen =
        m_flow.dialogs.browse_folder(QStringLiteral("选择Quorvel的安装路径"), start);
    // A cancelled dialog leaves the typed folder as it was.
    if (!chosen || chosen->isEmpty())
        return;
    // Choosing "/opt" puts "/opt/Quorvel" in the box, so the files get a folder of their own.
    Text1->setText(folder_from_browse(*chosen));
}

void Form3::Check2_Click() {
    m_flow.run_after_install = Check2->isChecked() ? 1 : 0;
}

void Form3::Command1_Click() {
    m_flow.show_page(SetupStep::licence);
}

void Form3::Command2_Click(int /*index*/) {
    // blanks alone name no folder
    if (Text1->text().trimmed().isEmpty()) {
        Command4->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The text is passed on untrimmed, since install_quorvel settles the final spelling itself.
    const InstallRequest request{Text1->text(), Check1->isChecked(), m_flow.desktop_folder,
                                 m_flow.applications_folder};
    const Result<QString> result = install_quorvel(request, m_flow.payload);
    if (!result.ok()) {
        m_flow.dialogs.show_message(result.error(), MessageIcon::critical,
                                    QStringLiteral("安装失败"));
        return;
    }
    // Keeps the folder really used, not the typed text: "~/apps/" comes back as an absolute path
    // without the last "/". It has to be stored before the switch, as the finish page builds the
    // program's path from it.
    m_flow.install_folder = result.value();
    m_flow.show_page(SetupStep::finish);
}

void Form3::Command3_Click() {
    m_flow.unload_page(this);
}

} // namespace quorvel_setup
