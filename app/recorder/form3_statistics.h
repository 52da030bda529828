#pragma once

#include <QWidget>

#include "report/statistics.h"

class QGroupBox;
class QPushButton;

namespace kalorvis {

class VrMatrix;

// The statistics window: the lowest, highest and mean temperature of the last
// downloaded log on three LED-matrix displays, top to bottom.
class TForm3 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm3(QWidget* parent = nullptr);

    // Shows the window (left where it is when already shown) and then writes
    // the three figures, maximum first, then minimum, then mean.
    void showFigures(const StatisticsTexts& texts);

    // OK: hides the window; the displays keep their texts.
    void Button1Click();

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    VrMatrix* Wyswmin = nullptr;
    VrMatrix* Wyswmax = nullptr;
    VrMatrix* Wyswavr = nullptr;
    QPushButton* Button1 = nullptr;
};

}  // namespace kalorvis
