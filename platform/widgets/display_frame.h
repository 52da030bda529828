#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace kalorvis {

// The frame shared by the matrix displays and the meter: a raised outer bevel
// two units wide, a lowered inner bevel two units wide, then one unit of black
// space before the face. At 96 dpi a unit is one pixel.
inline constexpr int kDisplayFrameUnits = 5;

// Draws one bevel ring of the given width along the inside of outer: the top
// and left bands in topLeft, the bottom and right bands in bottomRight, with
// mitred corners.
void drawBevel(QPainter& painter, const QRectF& outer, qreal width, const QColor& topLeft,
               const QColor& bottomRight);

// Draws the whole frame inside outer and fills the face inside it with black.
// Returns the face rectangle.
QRectF drawDisplayFrame(QPainter& painter, const QRectF& outer, qreal unit);

}  // namespace kalorvis
