#include "platform/widgets/display_frame.h"

#include <QPainter>
#include <QPolygonF>

namespace kalorvis {
namespace {
// Classic three-dimensional shades: the edge catching the light and the one
// in shadow, each in an outer and an inner tone.
const QColor kLightOuter{227, 227, 227};
const QColor kLightInner{255, 255, 255};
const QColor kShadowOuter{64, 64, 64};
const QColor kShadowInner{128, 128, 128};
}  // namespace

void drawBevel(QPainter& painter, const QRectF& outer, qreal width, const QColor& topLeft,
               const QColor& bottomRight) {
    const QRectF inner = outer.adjusted(width, width, -width, -width);
    const QPolygonF upperLeft{{outer.topLeft(), outer.topRight(), inner.topRight(), inner.topLeft(),
                               inner.bottomLeft(), outer.bottomLeft()}};
    const QPolygonF lowerRight{{outer.bottomRight(), outer.bottomLeft(), inner.bottomLeft(),
                                inner.bottomRight(), inner.topRight(), outer.topRight()}};
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(topLeft);
    painter.drawPolygon(upperLeft);
    painter.setBrush(bottomRight);
    painter.drawPolygon(lowerRight);
    painter.restore();
}

QRectF drawDisplayFrame(QPainter& painter, const QRectF& outer, qreal unit) {
    QRectF r = outer;
    auto ring = [&](const QColor& topLeft, const QColor& bottomRight) {
        drawBevel(painter, r, unit, topLeft, bottomRight);
        r.adjust(unit, unit, -unit, -unit);
    };
    // Raised outer bevel: light above and left, shadow below and right.
    ring(kLightOuter, kShadowOuter);
    ring(kLightInner, kShadowInner);
    // Lowered inner bevel: the shades swapped.
    ring(kShadowInner, kLightInner);
    ring(kShadowOuter, kLightOuter);
    // One unit of black space, then the black face: one fill covers both.
    painter.fillRect(r, Qt::black);
    return r.adjusted(unit, unit, -unit, -unit);
}

}  // namespace kalorvis
