#pragma once

#include <QFont>
#include <QObject>

class QApplication;

namespace kalorvis {

// The application's font is the one Qt's own boxes, menus and tooltips take,
// and the one Qt lays out the throwaway document in that every text pane
// makes before it is given its own (the report pane's comes before the main
// window's first picture). Asked without a style hint for the family the
// window font asks with one, that document costs a font search of its own
// and a font engine nothing on the screen uses.

// The font with the window font's style hint, when it asks for the window
// font's family with no hint of its own; any other font as it is given.
QFont withWindowFontHint(QFont font);

// Gives the application's font that hint when made (before the first window)
// and, while it lives, again whenever the desktop's font changes: Qt no
// longer renews a font the program has set when the desktop's theme changes.
class ApplicationFontHint : public QObject {
  public:
    explicit ApplicationFontHint(QApplication& app);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace kalorvis
