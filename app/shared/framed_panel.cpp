#include "app/shared/framed_panel.h"

#include <QPainter>
#include <QPalette>

namespace kalorvis {

namespace {

// One bevel ring of the given width just inside rect: light on the top and
// left edges and dark on the bottom and right for a raised bevel, the other
// way round for a lowered one.
void drawBevel(QPainter& painter, QRect rect, FramedPanel::Bevel bevel, int width) {
    if (bevel == FramedPanel::Bevel::None) return;
    const QColor highlight(255, 255, 255);
    const QColor shadow(128, 128, 128);
    const bool raised = bevel == FramedPanel::Bevel::Raised;
    const QColor& topLeft = raised ? highlight : shadow;
    const QColor& bottomRight = raised ? shadow : highlight;
    for (int i = 0; i < width; ++i) {
        const QRect r = rect.adjusted(i, i, -i, -i);
        if (r.width() <= 0 || r.height() <= 0) return;
        painter.setPen(topLeft);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

FramedPanel::FramedPanel(QWidget* parent) : QWidget(parent) {
    face_ = palette().color(QPalette::Button);
}

void FramedPanel::setBevels(Bevel outer, Bevel inner, int bevelWidth) {
    outer_ = outer;
    inner_ = inner;
    bevelWidth_ = bevelWidth < 0 ? 0 : bevelWidth;
    update();
}

void FramedPanel::setCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void FramedPanel::setFaceColor(const QColor& color) {
    face_ = color;
    update();
}

int FramedPanel::frameWidth() const {
    int width = 0;
    if (outer_ != Bevel::None) width += bevelWidth_;
    if (inner_ != Bevel::None) width += bevelWidth_;
    return width;
}

void FramedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), face_);

    QRect ring = rect();
    drawBevel(painter, ring, outer_, bevelWidth_);
    if (outer_ != Bevel::None) ring.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    drawBevel(painter, ring, inner_, bevelWidth_);

    if (caption_.isEmpty()) return;
    // Measured with the advance of every character, spaces included, so the
    // centring counts the caption's leading and trailing blanks; a text
    // layout would drop the trailing ones from the width.
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(caption_);
    const int x = (width() - textWidth) / 2;
    const int y = (height() - metrics.height()) / 2 + metrics.ascent();
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(QPoint(x, y), caption_);
}

}  // namespace kalorvis
