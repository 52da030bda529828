#pragma once

#include <QWidget>
#include <functional>

namespace kalorvis {

// Runs `then` once, from the event loop, just after the window has painted
// for the first time (so the window is on screen by then), or after
// `latestMs` when it has not painted by then (a window started minimised
// paints only when it is opened). For work the window does not need to
// appear, such as its icon: giving a window its icon converts every size of
// it for the desktop, which would otherwise delay the window's first picture.
void afterFirstPaint(QWidget& window, std::function<void()> then, int latestMs = 1000);

}  // namespace kalorvis
