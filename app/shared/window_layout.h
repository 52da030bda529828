#pragma once

#include <QRect>
#include <QWidget>

namespace kalorvis {

// Windows are laid out in pixels at 96 dots per inch and scaled in proportion
// on a screen of another resolution.
int scaled(int pixels96);
QRect scaledRect(int left, int top, int width, int height);

// Places a top-level window: its frame's top-left at (left, top) and a client
// area of width x height, all in 96-dpi pixels.
void placeWindow(QWidget* window, int left, int top, int clientWidth, int clientHeight);

// Shows a secondary window modeless. A window already visible is left alone:
// it is not raised or moved.
void showWindow(QWidget* window);
// Shows a hidden window and asks the window manager for the focus too: some managers
// (Openbox) give none to a new tool window on their own, so Enter would go
// to the window behind it.
void showActiveWindow(QWidget* window);

// The window font: a sans-serif close to MS Sans Serif, 11 pixels high.
QFont windowFont(int pixelHeight = 11, bool bold = false);

}  // namespace kalorvis
