#pragma once

#include <QPixmap>
#include <QString>
#include <Qt>

#include "app/shared/framed_panel.h"

class QLabel;
class QWidget;

namespace kalorvis {

// Border styles of the secondary windows: a small caption bar with a close
// box only, or a dialog caption bar with a close box only.
inline constexpr Qt::WindowFlags kToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
inline constexpr Qt::WindowFlags kDialogWindowFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Names a secondary window, gives it its caption and the window font, and
// keeps it from holding the program open once the main window has closed.
void setUpSecondaryWindow(QWidget* window, const QString& name, const QString& caption);

// A panel that fills the whole client area of window, with both bevels raised.
FramedPanel* addFillingPanel(QWidget* window, int bevelWidth);

// The silver panel of the notices, with its bold caption.
FramedPanel* addNoticePanel(QWidget* window, const QString& caption);

// A picture at (left, top), 33 x 33, drawn from its top-left corner.
QLabel* addPicture(QWidget* parent, const QPixmap& picture, int left, int top);

}  // namespace kalorvis
