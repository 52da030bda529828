/*
 * Turns lengths given at 96 dpi into the primary screen's pixels, by one factor read afresh on
 * each call, and sizes windows and fonts with them.
 */
#include "app/shared/window_layout.h"

#include <QApplication>
#include <QFont>
#include <QScreen>
#include <cmath>

namespace kalorvis {

namespace {
double dpiFactor() {
    // Without a screen, or with a density that is not positive, the factor is 1.0 and lengths stay
    // as given.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}
}  // namespace

int scaled(int pixels96) {
    // Rounds to the nearest pixel: 11 at 120 dpi is 11 * 1.25 = 13.75, so 14.
    return static_cast<int>(std::lround(pixels96 * dpiFactor()));
}

QRect scaledRect(int left, int top, int width, int height) {
    // Each value is rounded alone, so the right edge can differ by a pixel from scaled(left +
    // width).
    return {scaled(left), scaled(top), scaled(width), scaled(height)};
}

void placeWindow(QWidget* window, int left, int top, int clientWidth, int clientHeight) {
    window->resize(scaled(clientWidth), scaled(clientHeight));
    window->move(scaled(left), scaled(top));
}

void showWindow(QWidget* window) {
    if (window->isVisible()) return;
    window->show();
}

void showActiveWindow(QWidget* window) {
    if (window->isVisible()) return;
    window->show();
    window->raise();
    window->activateWindow();
}

QFont windowFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(scaled(pixelHeight));
    font.setBold(bold);
    return font;
}

}  // namespace kalorvis
