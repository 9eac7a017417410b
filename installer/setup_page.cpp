/*
 * Builds the frame the wizard windows share and the small widgets that are put on them. Places and
 * sizes come in as twips, while pictures are handled in pixels. The helper functions give each
 * widget a parent, which owns it, so callers can keep the plain pointer without deleting it. A
 * window that is closed hands itself to the flow, which does the unloading.
 */
#include "installer/setup_page.h"

#include "installer/setup_flow.h"
#include "installer/setup_pictures.h"
#include "platform/widgets/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace quorvel_setup {

SetupPage::SetupPage(SetupFlow& flow, double width_twips, double height_twips,
                     Qt::WindowFlags flags)
    : QWidget(nullptr, flags), m_flow(flow) {
    // place_on_screen reads this size back through width() and height().
    setFixedSize(twips_to_px(width_twips), twips_to_px(height_twips));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(235, 235, 237));
    setPalette(palette);
}

// Works on the whole screen, panels included, and adds the screen's origin so that a second
// monitor works too. With a screen 1080 high, a page 480 high and divisor 3, the top lies 200
// below the screen's edge. The divisor must not be zero.
void SetupPage::place_on_screen(int divisor) {
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / divisor);
}

// Telling the flow comes last, so nothing here uses the page after it has been unloaded.
void SetupPage::closeEvent(QCloseEvent* event) {
    event->accept();
    m_flow.unload_page(this);
}

Qt::WindowFlags page_window_flags() {
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}

QWidget* white_box(QWidget* parent, double left, double top, double width, double height) {
    auto* box = new QWidget(parent);
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, Qt::white);
    box->setPalette(palette);
    place_in_twips(box, left, top, width, height);
    return box;
}

QLabel* text_label(QWidget* parent, const QString& text, double left, double top, double width,
                   double height, double point_size, bool bold) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(point_size);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place_in_twips(label, left, top, width, height);
    return label;
}

// Only the position is converted from twips; the label takes the pixmap's own pixel size, so the
// picture is not scaled.
QLabel* picture_label(QWidget* parent, const QPixmap& pixmap, double left, double top) {
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setGeometry(twips_to_px(left), twips_to_px(top), pixmap.width(), pixmap.height());
    return label;
}

QPushButton* picture_button(QWidget* parent, const QString& label, double left, double top,
                            double width, double height) {
    auto* button = new QPushButton(parent);
    place_in_twips(button, left, top, width, height);
    // Read after the button has been placed, because the picture follows its real pixel size: an
    // 80 by 26 button gets a 72 by 20 picture.
    const QSize picture_size(button->width() - 8, button->height() - 6);
    button->setIcon(button_label_picture(label, picture_size));
    button->setIconSize(picture_size);
    // The label exists only as pixels, so screen readers need it as text here.
    button->setAccessibleName(label);
    button->setAutoDefault(true); // Enter on a focused button presses it
    return button;
}

} // namespace quorvel_setup
