#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace kalorvis {

// The Help window: a short help text in an editable box. What the user types
// stays until the program ends; nothing is saved.
class TForm7 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm7(QWidget* parent = nullptr);

    // OK: hides the window.
    void Button1Click();

    QPlainTextEdit* RichEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace kalorvis
