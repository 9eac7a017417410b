#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quorvel_setup {

class SetupFlow;

// What every window of the wizard shares: a fixed size given in twips, the
// background colour, the placement on the screen, and unloading when the
// user closes it.
class SetupPage : public QWidget {
    Q_OBJECT
  public:
    SetupPage(SetupFlow& flow, double width_twips, double height_twips, Qt::WindowFlags flags);

  protected:
    // Centred across the screen, the top at 1/divisor of the free height.
    void place_on_screen(int divisor);
    void closeEvent(QCloseEvent* event) override;

    SetupFlow& m_flow;
};

// The window flags of the three pages: a caption, minimise and close.
Qt::WindowFlags page_window_flags();

// A white area (a frame or a header strip) at a place given in twips.
QWidget* white_box(QWidget* parent, double left, double top, double width, double height);

QLabel* text_label(QWidget* parent, const QString& text, double left, double top, double width,
                   double height, double point_size = 9, bool bold = false);

// A picture of a drawn image, sized in twips.
QLabel* picture_label(QWidget* parent, const QPixmap& pixmap, double left, double top);

// A wizard button that shows its label as a picture.
QPushButton* picture_button(QWidget* parent, const QString& label, double left, double top,
                            double width = 1215, double height = 375);

} // namespace quorvel_setup
