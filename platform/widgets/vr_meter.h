#pragma once

#include <QWidget>

class QPainter;

namespace kalorvis {

// Analogue meter: scale -30..50 over an arc of 120 degrees, 81 ticks (every
// fifth longer), labels every ten in silver Arial 8 pt, blue below zero and
// red from zero, a one-pixel lime needle on a black face. A position outside
// the scale is held at the nearer end. Repaints only when the position changes.
class VrMeter : public QWidget {
    Q_OBJECT
  public:
    explicit VrMeter(QWidget* parent = nullptr);

    static constexpr int kMinValue = -30;
    static constexpr int kMaxValue = 50;

    void setPosition(int position);  // clamped to kMinValue..kMaxValue
    int position() const { return position_; }

    // Draws the meter at the widget's size onto the painter's device, at
    // whatever density that device has.
    void paint(QPainter& painter) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int position_ = 0;
};

}  // namespace kalorvis
