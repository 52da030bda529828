// Placeholder drawing until the shading is built.
#include "platform/widgets/vr_user_led.h"

#include <QPainter>

namespace kalorvis {
VrUserLed::VrUserLed(QWidget* parent) : QWidget(parent) {}
void VrUserLed::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}
void VrUserLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), active_ ? Qt::green : Qt::darkGreen);
}
}  // namespace kalorvis
