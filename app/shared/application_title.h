#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

namespace kalorvis {

// The program's title: one text apart from every window caption. It starts
// empty, only the live reading writes it, and it is the caption of every
// error box. On the desktop it is what the taskbar shows for the program, so
// it is published as the main window's icon name (WM_ICON_NAME and
// _NET_WM_ICON_NAME on X11) while the window caption stays as it is.
class ApplicationTitle {
  public:
    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    // The window whose icon name carries the title; it gets the current text
    // at once. The title does not own the window and forgets it when it goes.
    void publishOn(QWidget* window);
    // Publishes the text again, e.g. once the window exists on the desktop.
    void publish();

  private:
    std::string text_;
    QPointer<QWidget> window_;
};

}  // namespace kalorvis
