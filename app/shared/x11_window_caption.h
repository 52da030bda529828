#pragma once

class QWidget;

namespace kalorvis {

// Makes an empty caption show as empty on X11. Qt's X11 layer writes the
// program's name into a window's title properties (_NET_WM_NAME) when the
// caption is empty; this writes them again, empty, once the window exists
// on the display. Call it after the window's native window is created and
// before it is shown. Does nothing on other platforms or when the caption is
// not empty.
void keepEmptyCaptionOnX11(QWidget* window);

}  // namespace kalorvis
