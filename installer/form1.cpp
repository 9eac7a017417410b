/*
 * Builds the wizard's first page from a picture, labels and two buttons at fixed positions. The
 * constructor creates the widgets, connects both clicks and then calls Form_Load, which places the
 * window. The page keeps no choices of its own: each button hands control to the shared SetupFlow,
 * one asking for the licence page, the other unloading this page.
 */
#include "installer/form1.h"

#include "installer/setup_flow.h"
#include "installer/setup_pictures.h"
#include "platform/widgets/twips.h"

#include <QLabel>
#include <QPushButton>

namespace quorvel_setup {

namespace {

constexpr double form_width = 7425;
constexpr double form_height = 5355;
// The text column starts right of the picture, which is 2445 wide from 0, and ends at 2700 + 4500
// = 7200, inside the form's 7425.
constexpr double text_left = 2700;
constexpr double text_width = 4500;

} // namespace

Form1::Form1(SetupFlow& flow) : SetupPage(flow, form_width, form_height, page_window_flags()) {
    setWindowTitle(QStringLiteral("Setup-Quorvel"));
    Frame1 = white_box(this, 0, 0, form_width, 4725);
    Image1 =
        picture_label(Frame1, welcome_picture(QSize(twips_to_px(2445), twips_to_px(4725))), 0, 0);
    Label1 = text_label(Frame1, QStringLiteral("欢迎使用Quorvel安装向导"), text_left, 420,
                        text_width, 480, 14.25, true);
    Label2[0] = text_label(Frame1, QStringLiteral("这个向导将指引您完成Quorvel的安装进程"),
                           text_left, 1320, text_width, 600);
    Label2[1] = text_label(Frame1,
                           QStringLiteral("在安装之前，建议您先关闭其他应用程序。这将允许“安装程序”"
                                          "更新指定的系统文件。"),
                           text_left, 2040, text_width, 900);
    Label2[2] =
        text_label(Frame1, QStringLiteral("单击[下一步]继续"), text_left, 4080, text_width, 360);

    Command1 = picture_button(this, QStringLiteral("下一步"), 4560, 4845);
    Command2 = picture_button(this, QStringLiteral("取消"), 5940, 4845);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    Form_Load();
}

void Form1::Form_Load() {
    place_on_screen(3);
}

void Form1::Command1_Click() {
    m_flow.show_page(SetupStep::licence);
}

void Form1::Command2_Click() {
    m_flow.unload_page(this);
}

} // namespace quorvel_setup
