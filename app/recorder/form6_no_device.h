#pragma once

#include <QWidget>

class QLabel;

namespace kalorvis {

class FramedPanel;

// The no-device notice: the recorder did not answer. Its close box hides it,
// and so does the next reading or download that goes through.
class TForm6 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm6(QWidget* parent = nullptr);

    FramedPanel* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
};

}  // namespace kalorvis
