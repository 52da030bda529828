#include "platform/widgets/vr_meter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "platform/widgets/display_frame.h"

namespace kalorvis {
namespace {
// Size at 96 dpi, as the main window lays the meter out; the drawing scales
// uniformly with the smaller of the two ratios.
constexpr qreal kNaturalWidth = 249;
constexpr qreal kNaturalHeight = 97;
// The scale spans 180 - 2 x 30 degrees, symmetric about the vertical.
constexpr qreal kHalfSweepDegrees = 60;
constexpr int kTicks = VrMeter::kMaxValue - VrMeter::kMinValue + 1;  // 81, one per degree
constexpr int kLongTickEvery = 5;
constexpr int kLabelEvery = 10;  // 81 ticks / 8 labels, whole-number division
constexpr int kBlueTicks = 30;   // whole part of 81 x 38 %: -30 .. -1
// The labels' 8-point Arial as pixels at 96 dpi. The label size follows the
// layout's factor alone: a point size would be scaled by the screen's
// density a second time.
constexpr qreal kLabelPixelsAt96Dpi = 8.0 * 96.0 / 72.0;

const QColor kSilver{192, 192, 192};
const QColor kHubColour{96, 96, 96};

// Angle from the vertical, clockwise, in radians, for a value on the scale.
qreal angleOf(qreal value) {
    const qreal span = VrMeter::kMaxValue - VrMeter::kMinValue;
    const qreal fraction = (value - VrMeter::kMinValue) / span;
    return qDegreesToRadians(-kHalfSweepDegrees + 2 * kHalfSweepDegrees * fraction);
}

// Point at distance radius from the pivot in the direction of angle.
QPointF along(const QPointF& pivot, qreal angle, qreal radius) {
    return {pivot.x() + radius * std::sin(angle), pivot.y() - radius * std::cos(angle)};
}
}  // namespace

VrMeter::VrMeter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VrMeter::setPosition(int position) {
    position = std::clamp(position, kMinValue, kMaxValue);
    if (position == position_) return;
    position_ = position;
    update();
}

void VrMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p);
}

void VrMeter::paint(QPainter& p) const {
    const qreal unit = std::min(width() / kNaturalWidth, height() / kNaturalHeight);
    const QRectF face = drawDisplayFrame(p, QRectF(rect()), unit);
    p.setRenderHint(QPainter::Antialiasing);

    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(kLabelPixelsAt96Dpi * unit)));
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const qreal labelHeight = metrics.ascent();  // digits and minus need no descent
    const qreal labelHalfWidth = metrics.horizontalAdvance(QStringLiteral("-30")) / 2;

    // The pivot sits near the bottom of the face; the radius is the largest that
    // keeps the labels inside the face both at the top and at the two ends.
    const qreal margin = 3 * unit;
    const qreal labelGap = 3 * unit;
    const QPointF pivot(face.center().x(), face.bottom() - 2 * margin);
    const qreal sinEnd = std::sin(qDegreesToRadians(kHalfSweepDegrees));
    const qreal byHeight = pivot.y() - face.top() - margin - labelGap - labelHeight;
    const qreal byWidth =
        (face.width() / 2 - margin - labelHalfWidth) / sinEnd - labelGap - labelHeight / 2;
    const qreal radius = std::max(4 * unit, std::min(byHeight, byWidth));

    // Ticks, one per degree; every fifth, counted from the first, is longer.
    for (int i = 0; i < kTicks; ++i) {
        const qreal angle = angleOf(kMinValue + i);
        const qreal length = (i % kLongTickEvery == 0 ? 7 : 4) * unit;
        p.setPen(QPen(i < kBlueTicks ? QColor(Qt::blue) : QColor(Qt::red), unit));
        p.drawLine(along(pivot, angle, radius - length), along(pivot, angle, radius));
    }

    p.setPen(kSilver);
    for (int i = 0; i < kTicks; i += kLabelEvery) {
        const QString label = QString::number(kMinValue + i);
        const QPointF centre =
            along(pivot, angleOf(kMinValue + i), radius + labelGap + labelHeight / 2);
        const qreal w = metrics.horizontalAdvance(label);
        p.drawText(QPointF(centre.x() - w / 2, centre.y() + labelHeight / 2), label);
    }

    // The needle: one pixel wide (a cosmetic pen), ending just inside the ticks.
    QPen needle(QColor(Qt::green));  // pure green (0, 255, 0), "lime"
    needle.setCosmetic(true);
    needle.setWidthF(std::max(1.0, unit));
    p.setPen(needle);
    p.drawLine(pivot, along(pivot, angleOf(position_), radius - 2 * unit));

    p.setPen(Qt::NoPen);
    p.setBrush(kHubColour);
    p.drawEllipse(pivot, 2.5 * unit, 2.5 * unit);
}

}  // namespace kalorvis
