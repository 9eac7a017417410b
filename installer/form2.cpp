/*
 * Shows the licence text in a read-only box between a white heading strip and a row of three
 * buttons. Form_Load fills Text1, so the constructor has to create that box before calling it.
 * Moving on is left to SetupFlow, and agreeing is recorded nowhere in this page: it is simply the
 * step to the folder page.
 */
#include "installer/form2.h"

#include "installer/licence_text.h"
#include "installer/setup_flow.h"
#include "installer/setup_pictures.h"
#include "platform/widgets/twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace quorvel_setup {

namespace {

constexpr double form_width = 7395;
constexpr double form_height = 5325;

} // namespace

Form2::Form2(SetupFlow& flow) : SetupPage(flow, form_width, form_height, page_window_flags()) {
    setWindowTitle(QStringLiteral("Setup-Quorvel"));
    Picture1 = white_box(this, 0, 0, form_width, 960);
    Label1 = text_label(Picture1, QStringLiteral("许可证协议"), 240, 150, 3000, 330, 9, true);
    Label2 = text_label(Picture1, QStringLiteral("在安装Quorvel之前，请仔细阅读授权条款。"), 480,
                        540, 4200, 330);
    Image3 = picture_label(Picture1, banner_picture(QSize(twips_to_px(1800), twips_to_px(480))),
                           4700, 240);
    Image2 = picture_label(Picture1, setup_icon(SetupIcon::licence, twips_to_px(600)), 6600, 180);

    Frame1 = new QGroupBox(this);
    place_in_twips(Frame1, 120, 1080, form_width - 240, 3600);
    Text1 = new QPlainTextEdit(Frame1);
    // Counted from Frame1, not from the page: 120 + (7395 - 480) = 7035 leaves 120 of the frame's
    // 7155 on the right, and 120 + 3360 leaves 120 of its 3600 below.
    place_in_twips(Text1, 120, 120, form_width - 480, 3360);
    Text1->setReadOnly(true);
    // Works on a copy of the palette so the other colours stay. Background and text both come from
    // the tooltip colours, which keeps the pair readable under a dark theme.
    QPalette palette = Text1->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    palette.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
    Text1->setPalette(palette);

    Command1 = picture_button(this, QStringLiteral("上一步"), 3180, 4815);
    Command2 = picture_button(this, QStringLiteral("同意"), 4560, 4815);
    Command3 = picture_button(this, QStringLiteral("取消"), 5940, 4815);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form2::Command3_Click);
    Form_Load();
}

void Form2::Form_Load() {
    place_on_screen(3);
    Text1->setPlainText(licence_agreement());
}

void Form2::Command1_Click() {
    m_flow.show_page(SetupStep::welcome);
}

void Form2::Command2_Click() {
    m_flow.show_page(SetupStep::folder);
}

void Form2::Command3_Click() {
    m_flow.unload_page(this);
}

} // namespace quorvel_setup
