#pragma once

#include <QPixmap>
#include <QWidget>
#include <functional>
#include <optional>

#include "graphics/temperature_chart.h"
#include "model/wall_time.h"

namespace kalorvis {

// The archive window's chart: any span of the loaded samples, drawn by
// drawTemperatureChart. The samples are handed over once per load; zooming
// and panning only move the span shown.
//
// Wheel: zoom about the pointer. Dragging with the left button: zoom to the
// span dragged over. Dragging with the right button, or the left one with
// Shift: pan. Keys: Left/Right pan by a quarter of the span, Up or +
// zooms in, Down or - zooms out (about the middle).
class ArchiveChartView final : public QWidget {
    Q_OBJECT
  public:
    explicit ArchiveChartView(QWidget* parent = nullptr);

    void setContent(ChartContent content);
    const ChartContent& content() const { return content_; }

    // Shows from..to (at least kShortestSpan minutes), redrawn once.
    void showSpan(WallMinute from, WallMinute to);
    WallMinute from() const { return from_; }
    WallMinute to() const { return to_; }

    // Zooms by factor (below 1: in) keeping the minute under x where it is.
    void zoomAt(double x, double factor);
    // Moves the span by a share of its width (negative: back in time).
    void panBy(double share);

    QRectF plotArea() const;
    // The sample under a place of the plot, none outside it or when empty.
    std::optional<std::size_t> sampleAt(const QPointF& position) const;
    QString pointedText(const QPointF& position) const;

    // Called whenever the span shown changes.
    std::function<void()> onSpanChanged;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr WallMinute kShortestSpan = 60;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    enum class Drag { None, Select, Pan };
    void redraw();

    ChartContent content_;
    WallMinute from_ = 0;
    WallMinute to_ = 24 * 60;
    QPixmap picture_;
    std::optional<std::size_t> pointed_;
    Drag drag_ = Drag::None;
    double dragStartX_ = 0;
    double dragNowX_ = 0;
    WallMinute dragFrom_ = 0;
    WallMinute dragTo_ = 0;
};

}  // namespace kalorvis
