// Placeholder drawing until the scale is built.
#include "platform/widgets/vr_meter.h"

#include <QPainter>
#include <algorithm>

namespace kalorvis {
VrMeter::VrMeter(QWidget* parent) : QWidget(parent) {}
void VrMeter::setPosition(int position) {
    position = std::clamp(position, kMinValue, kMaxValue);
    if (position == position_) return;
    position_ = position;
    update();
}
void VrMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
}  // namespace kalorvis
