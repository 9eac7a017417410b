#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

// Window geometry is laid out in twips (1440 to the inch) and shown with the
// screen's logical resolution.
inline double screen_logical_dpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

inline int twips_to_px(double twips) {
    return int(std::lround(twips * screen_logical_dpi() / 1440.0));
}

inline double px_to_twips(int px) {
    return px * 1440.0 / screen_logical_dpi();
}

inline void place_in_twips(QWidget* widget, double left, double top, double width, double height) {
    widget->setGeometry(twips_to_px(left), twips_to_px(top), twips_to_px(width),
                        twips_to_px(height));
}
