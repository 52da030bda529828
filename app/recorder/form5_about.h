#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace kalorvis {

class FramedPanel;

// The About window: the program's picture, name, version, a copyright line
// and a contact line.
class TForm5 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm5(QWidget* parent = nullptr);

    // OK: hides the window.
    void Button1Click();

    FramedPanel* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace kalorvis
