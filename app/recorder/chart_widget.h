#pragma once

#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/chart_data.h"

namespace kalorvis {

// Draws a log's temperature over date and time: the curve through every
// sample, the highest and the lowest sample marked and the mean drawn
// across, each named with its value; the time axis with the date under the
// first tick and wherever the day changes, the temperature axis with the
// locale's decimal separator. Pointing at it highlights the nearest sample
// and tells its date, time and temperature.
class ChartWidget final : public QWidget {
    Q_OBJECT
  public:
    explicit ChartWidget(QWidget* parent = nullptr);

    // Shows chart in place of whatever was shown; numbers are written with
    // decimalSeparator.
    void setLog(LogChart chart, std::string decimalSeparator);
    const LogChart& log() const { return log_; }

    // Where things are drawn at the widget's present size, for the pointer
    // and for tests.
    QRectF plotArea() const;
    QPointF positionOf(double minute, double degrees) const;
    // The curve's corners, one per sample.
    QPolygonF curvePoints() const;
    // The samples the drawn curve passes at the present size: every sample
    // in log order while there are no more than four per pixel column, else
    // each column's first, lowest, highest and last in time order (the
    // shared chart's reduction), so that no peak is hidden.
    std::vector<std::size_t> drawnSamples() const;
    QPointF highestMarkPosition() const;
    QPointF lowestMarkPosition() const;
    double meanLineY() const;
    // The axes as laid out for the present size.
    ChartAxis timeTicks() const;
    ChartAxis temperatureTicks() const;

    // The sample nearest to a place in the plot area, none outside it.
    std::optional<std::size_t> sampleAt(const QPointF& position) const;
    // What pointing at position tells; empty outside the plot area.
    QString pointedText(const QPointF& position) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Where the plot lies and the axes' ticks, for one size of the widget.
    struct Layout {
        QRectF plot;
        ChartAxis time;
        ChartAxis temperature;
    };
    // Worked out again once the size, the font or the log changes.
    const Layout& layout() const;
    double degreesOf(TempValue value) const;
    // Everything but the pointed sample, drawn once per size, font and log.
    void paintChart(QPainter& p) const;

    // The samples' indices in time order (a report pasted under another
    // goes back in time), so that columns and the pointer can be searched.
    std::vector<std::uint32_t> order_;
    mutable QPixmap picture_;

    mutable std::optional<Layout> layout_;
    mutable QSize layoutSize_;

    LogChart log_;
    std::string separator_ = ",";
    std::optional<std::size_t> pointed_;
};

}  // namespace kalorvis
