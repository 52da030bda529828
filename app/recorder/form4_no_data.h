#pragma once

#include <QWidget>

class QLabel;

namespace kalorvis {

class FramedPanel;

// The no-data notice: shown instead of the statistics while no log has been
// downloaded in this run. Only its close box hides it.
class TForm4 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm4(QWidget* parent = nullptr);

    // The window's outer size, frame included, in 96-dpi pixels.
    static constexpr int kOuterWidth = 196;
    static constexpr int kOuterHeight = 85;

    FramedPanel* Panel1 = nullptr;
    QLabel* Image1 = nullptr;

  protected:
    bool event(QEvent* event) override;

  private:
    // Set once the client area has been fitted to the real window frame.
    bool outerSizeMet_ = false;
};

}  // namespace kalorvis
