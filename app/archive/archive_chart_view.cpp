/*
 * Draws the chart into a pixmap and paints that, with the drag band and the pointed sample laid
 * over it, so moving the pointer does not draw the samples again. Wheel, keys and drags end in
 * showSpan(), which keeps the shortest span, redraws and reports the change. The pointed index
 * refers to content_.samples and is dropped whenever the samples or the span change.
 */
#include "app/archive/archive_chart_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/archive/archive_texts.h"
#include "app/shared/window_layout.h"
#include "archive/chart_columns.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {

namespace {

constexpr double kWheelStepZoom = 0.8;  // one wheel notch: 80 % of the span
constexpr double kKeyPanShare = 0.25;
constexpr double kShortestDrag = 4;  // pixels: less is a click, not a span
const QColor kSelectionColour(31, 97, 170, 50);

}  // namespace

ArchiveChartView::ArchiveChartView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("archiveChart"));
    // Move events must arrive with no button held, or the tooltip would never follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves out erasing the background, as the pixmap covers the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize ArchiveChartView::sizeHint() const {
    return {scaled(760), scaled(420)};
}

QSize ArchiveChartView::minimumSizeHint() const {
    return {scaled(380), scaled(220)};
}

void ArchiveChartView::setContent(ChartContent content) {
    content_ = std::move(content);
    pointed_.reset();
    redraw();
}

void ArchiveChartView::showSpan(WallMinute from, WallMinute to) {
    // Too short a span grows about its middle: 100 to 120 has its middle at 110 and becomes 80 to
    // 140.
    if (to - from < kShortestSpan) {
        const WallMinute middle = from + (to - from) / 2;
        from = middle - kShortestSpan / 2;
        to = from + kShortestSpan;
    }
    // Ends a loop in which onSpanChanged leads back here with the span already shown.
    if (from == from_ && to == to_) return;
    from_ = from;
    to_ = to;
    pointed_.reset();
    redraw();
    if (onSpanChanged) onSpanChanged();
}

void ArchiveChartView::zoomAt(double x, double factor) {
    const QRectF plot = plotArea();
    // Both ends move towards the anchor by the same factor. With 0 to 1000 shown, the pointer at
    // minute 250 and factor 0.8, the new span is 50 to 850, and minute 250 is still a quarter of
    // the way across.
    const double anchor = minuteAtX(plot, from_, to_, std::clamp(x, plot.left(), plot.right()));
    const double from = anchor - (anchor - static_cast<double>(from_)) * factor;
    const double to = anchor + (static_cast<double>(to_) - anchor) * factor;
    showSpan(static_cast<WallMinute>(std::llround(from)),
             static_cast<WallMinute>(std::llround(to)));
}

void ArchiveChartView::panBy(double share) {
    // Rounded once and added to both ends, so panning never changes the width: a quarter of 1440
    // minutes moves each end by 360.
    const auto shift =
        static_cast<WallMinute>(std::llround(share * static_cast<double>(to_ - from_)));
    showSpan(from_ + shift, to_ + shift);
}

QRectF ArchiveChartView::plotArea() const {
    return temperatureChartPlotArea(QRectF(rect()), font());
}

std::optional<std::size_t> ArchiveChartView::sampleAt(const QPointF& position) const {
    const QRectF plot = plotArea();
    // Two pixels of slack let samples on the very edge be pointed at.
    if (!plot.adjusted(-2, -2, 2, 2).contains(position)) return std::nullopt;
    const double minute = minuteAtX(plot, from_, to_, position.x());
    const auto index = nearestSampleIndex(content_.samples, minute);
    // Only a sample in view, within a few pixels of the pointer.
    if (!index) return std::nullopt;
    const double pixelsPerMinute = plot.width() / static_cast<double>(to_ - from_);
    const double off = std::abs(static_cast<double>(content_.samples[*index].minute) - minute);
    // A sample is refused only if it is far off both in pixels and in minutes. At 10 pixels a
    // minute, one 8 minutes away is 80 pixels off and still accepted, so closely zoomed charts
    // stay easy to point at.
    if (off * pixelsPerMinute > scaled(12) && off > 10) return std::nullopt;
    return index;
}

QString ArchiveChartView::pointedText(const QPointF& position) const {
    const auto index = sampleAt(position);
    if (!index) return {};
    // In the window's one form of a moment, as its lists give it.
    const ArchivedSample& s = content_.samples[*index];
    return archiveMinuteText(s.minute) + QStringLiteral(": ") +
           tenthsDegreesText(s.tenths, content_.decimalSeparator);
}

void ArchiveChartView::redraw() {
    // The pixmap is sized in device pixels and told its ratio, so drawing keeps to widget
    // coordinates and stays sharp: at 1.5, a width of 760 takes 1140 pixels.
    const qreal ratio = devicePixelRatioF();
    picture_ = QPixmap((QSizeF(size()) * ratio).toSize());
    picture_.setDevicePixelRatio(ratio);
    QPainter painter(&picture_);
    painter.setFont(font());
    drawTemperatureChart(painter, QRectF(rect()), content_, from_, to_, ChartMedium::Screen);
    update();
}

void ArchiveChartView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

void ArchiveChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    const QRectF plot = plotArea();
    if (drag_ == Drag::Select) {
        const double left = std::min(dragStartX_, dragNowX_);
        p.fillRect(QRectF(left, plot.top(), std::abs(dragNowX_ - dragStartX_), plot.height()),
                   kSelectionColour);
    }
    // The marker needs just the plot and the time range, so no other part of the frame is set
    // here.
    if (pointed_ && *pointed_ < content_.samples.size()) {
        ChartFrame frame;
        frame.plot = plot;
        frame.time.min = static_cast<double>(from_);
        frame.time.max = static_cast<double>(to_);
        drawPointedSample(p, frame, static_cast<double>(content_.samples[*pointed_].minute),
                          std::nullopt, ChartMedium::Screen);
    }
}

void ArchiveChartView::wheelEvent(QWheelEvent* event) {
    // Qt counts 120 units to a notch. Fine wheels send parts of it, and the power turns them into
    // matching parts of a step: 60 units give about 0.89, a full notch back gives 1.25.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    zoomAt(event->position().x(), std::pow(kWheelStepZoom, notches));
    event->accept();
}

void ArchiveChartView::mousePressEvent(QMouseEvent* event) {
    const bool pan = event->button() == Qt::RightButton ||
                     (event->button() == Qt::LeftButton && event->modifiers() & Qt::ShiftModifier);
    if (pan) {
        drag_ = Drag::Pan;
    } else if (event->button() == Qt::LeftButton) {
        drag_ = Drag::Select;
    } else {
        return;
    }
    dragStartX_ = dragNowX_ = event->position().x();
    // The span at the press is kept, since panning changes from_ and to_ while the drag goes on.
    dragFrom_ = from_;
    dragTo_ = to_;
}

void ArchiveChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (drag_ == Drag::Pan) {
        // Reckoned from the press, not from the last move, so rounding does not add up. With 1440
        // minutes on 720 pixels, dragging 30 pixels to the right shifts the span by -60 minutes,
        // back in time.
        const double minutesPerPixel =
            static_cast<double>(dragTo_ - dragFrom_) / plotArea().width();
        const auto shift =
            static_cast<WallMinute>(std::llround((dragStartX_ - at.x()) * minutesPerPixel));
        showSpan(dragFrom_ + shift, dragTo_ + shift);
        return;
    }
    if (drag_ == Drag::Select) {
        dragNowX_ = at.x();
        update();
        return;
    }
    const auto index = sampleAt(at);
    if (index != pointed_) {
        pointed_ = index;
        update();
    }
    if (index) {
        QToolTip::showText(event->globalPosition().toPoint(), pointedText(at), this);
    } else {
        QToolTip::hideText();
    }
}

void ArchiveChartView::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = drag_;
    // Cleared before the early returns, so the band goes away after a mere click as well.
    drag_ = Drag::None;
    if (drag != Drag::Select) return;
    update();
    const double end = event->position().x();
    if (std::abs(end - dragStartX_) < kShortestDrag) return;
    const QRectF plot = plotArea();
    // A release outside the plot counts as its nearest edge, so selecting never reaches beyond the
    // span shown.
    const auto minuteAt = [&](double x) {
        return static_cast<WallMinute>(
            std::llround(minuteAtX(plot, from_, to_, std::clamp(x, plot.left(), plot.right()))));
    };
    // The smaller x comes first, so dragging leftwards selects the same span.
    showSpan(minuteAt(std::min(dragStartX_, end)), minuteAt(std::max(dragStartX_, end)));
}

void ArchiveChartView::keyPressEvent(QKeyEvent* event) {
    const double middle = plotArea().center().x();
    switch (event->key()) {
        case Qt::Key_Left:
            panBy(-kKeyPanShare);
            break;
        case Qt::Key_Right:
            panBy(kKeyPanShare);
            break;
        case Qt::Key_Up:
        case Qt::Key_Plus:
            zoomAt(middle, kWheelStepZoom);
            break;
        case Qt::Key_Down:
        case Qt::Key_Minus:
            zoomAt(middle, 1 / kWheelStepZoom);
            break;
        default:
            // Keys not used here go to the base class, which lets a parent widget handle them.
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}

void ArchiveChartView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (pointed_) {
        pointed_.reset();
        update();
    }
}

}  // namespace kalorvis
