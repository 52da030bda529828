#include "app/shared/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace kalorvis {

namespace {

// The frame the window manager puts around a window: known once it has been
// shown; before that, none is assumed (it is small beside the area).
QMargins frameOf(const QWidget& window) {
    if (!window.isVisible()) return {};
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

int clampStart(int start, int size, int areaStart, int areaSize) {
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaSize - size));
}

}  // namespace

void fitWithinScreen(QWidget& window) {
    QScreen* screen = window.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room = area.size().shrunkBy(frame);
    if (room.isEmpty()) return;

    // A minimum larger than the screen would keep the window too large.
    window.setMinimumSize(window.minimumSize().boundedTo(room));
    const QSize size = window.size().boundedTo(room);
    if (size != window.size()) window.resize(size);

    const bool placed = window.isVisible() || window.testAttribute(Qt::WA_Moved);
    QPoint topLeft = placed ? window.geometry().topLeft()
                            : area.center() - QPoint(size.width() / 2, size.height() / 2);
    const QSize outer = size.grownBy(frame);
    topLeft.setX(clampStart(topLeft.x() - frame.left(), outer.width(), area.left(), area.width()) +
                 frame.left());
    topLeft.setY(clampStart(topLeft.y() - frame.top(), outer.height(), area.top(), area.height()) +
                 frame.top());
    if (topLeft != window.geometry().topLeft()) window.move(topLeft);
}

}  // namespace kalorvis
