#pragma once

#include <QWidget>

namespace kalorvis {

// Two-state LED shaded from top to bottom: lime to black when active, green
// to black when not. Starts inactive. Repaints only when the state changes.
class VrUserLed : public QWidget {
    Q_OBJECT
  public:
    explicit VrUserLed(QWidget* parent = nullptr);

    void setActive(bool active);
    bool active() const { return active_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool active_ = false;
};

}  // namespace kalorvis
