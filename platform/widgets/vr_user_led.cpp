#include "platform/widgets/vr_user_led.h"

#include <QLinearGradient>
#include <QPainter>

#include "platform/widgets/display_frame.h"

namespace kalorvis {
namespace {
const QColor kActiveTop{0, 255, 0};    // lime
const QColor kInactiveTop{0, 128, 0};  // green
const QColor kBottom{0, 0, 0};
}  // namespace

VrUserLed::VrUserLed(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VrUserLed::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    update();
}

void VrUserLed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient shade(0, 1, 0, height() - 1);  // inside the rim
    shade.setColorAt(0, active_ ? kActiveTop : kInactiveTop);
    shade.setColorAt(1, kBottom);
    p.fillRect(rect(), shade);
    // A thin sunken rim so the lamp reads as set into the panel.
    drawBevel(p, QRectF(rect()), 1.0, QColor(128, 128, 128), QColor(255, 255, 255));
}

}  // namespace kalorvis
