// Placeholder drawing until the dot patterns are built.
#include "platform/widgets/vr_matrix.h"

#include <QPainter>

namespace kalorvis {
VrMatrix::VrMatrix(int leds, QWidget* parent) : QWidget(parent), leds_(leds) {}
void VrMatrix::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}
QString VrMatrix::shownText() const { return text_.toUpper().left(leds_); }
QSize VrMatrix::sizeHint() const { return {leds_ * 16 + 8, 30}; }
void VrMatrix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
}
}  // namespace kalorvis
