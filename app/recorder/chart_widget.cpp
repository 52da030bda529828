#include "app/recorder/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/shared/window_layout.h"
#include "archive/chart_columns.h"
#include "graphics/temperature_chart.h"
#include "model/tenths.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

// Room each tick's text needs along its axis, in 96-dpi pixels.
constexpr int kTimeTickSpacing = 64;
constexpr int kTemperatureTickSpacing = 38;
constexpr int kMarkSize = 11;
constexpr int kTickLength = 4;

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The period the log covers, as the chart's title.
QString period(const LogChart& log) {
    if (log.samples.empty()) return {};
    return qt(sampleTimeText(log.samples.front().time)) + QStringLiteral(" \u2013 ") +
           qt(sampleTimeText(log.samples.back().time));
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartWidget::setLog(LogChart chart, std::string decimalSeparator) {
    log_ = std::move(chart);
    separator_ = std::move(decimalSeparator);
    pointed_.reset();
    layout_.reset();
    picture_ = QPixmap();
    order_.resize(log_.minutes.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return log_.minutes[a] < log_.minutes[b];
    });
    // The drawing takes the samples in time order, in tenths as archived.
    samples_.clear();
    samples_.reserve(order_.size());
    for (std::uint32_t i : order_) {
        samples_.push_back(
            {minutesSinceEpoch(log_.samples[i].time), roundedTenths(log_.samples[i].temperature)});
    }
    update();
}

QSize ChartWidget::sizeHint() const {
    return {scaled(760), scaled(440)};
}

QSize ChartWidget::minimumSizeHint() const {
    return {scaled(380), scaled(240)};
}

double ChartWidget::degreesOf(TempValue value) const {
    return static_cast<double>(value) / static_cast<double>(kTenThousandthsPerDegree);
}

const ChartWidget::Layout& ChartWidget::layout() const {
    if (layout_ && layoutSize_ == size()) return *layout_;
    Layout layout;
    const QFontMetricsF fm(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetricsF boldFm(bold);

    // Title above; two lines of time and date below the plot.
    const double top = 2.2 * fm.height();
    const double bottom = 2 * fm.height() + kTickLength + 8;
    const double plotHeight = std::max(1.0, height() - top - bottom);
    if (!log_.samples.empty()) {
        const int count =
            std::max(2, static_cast<int>(plotHeight / scaled(kTemperatureTickSpacing)));
        layout.temperature =
            temperatureAxis(log_.figures.lowest, log_.figures.highest, count, separator_);
    }

    // On the left the axis title turned upright, then the tick texts.
    double widest = fm.horizontalAdvance(QStringLiteral("-00"));
    for (const ChartTick& tick : layout.temperature.ticks)
        widest = std::max(widest, fm.horizontalAdvance(qt(tick.text)));
    const double left = 6 + fm.height() + 8 + widest + kTickLength + 4;
    // Room on the right for half a date under the last tick.
    const double dateWidth = boldFm.horizontalAdvance(QStringLiteral("00.00.0000"));
    const double right = std::max(24.0, dateWidth / 2 + 4);
    layout.plot = QRectF(left, top, std::max(1.0, width() - left - right), plotHeight);

    if (!log_.samples.empty()) {
        // As many time ticks as fit, but two dates must not run into each other.
        const double span = layout.plot.width();
        int count = std::max(2, static_cast<int>(span / scaled(kTimeTickSpacing)) + 1);
        for (;; --count) {
            layout.time = timeAxis(log_.minutes.front(), log_.minutes.back(), count);
            double lastDate = -1e9;
            bool crowded = false;
            for (const ChartTick& tick : layout.time.ticks) {
                if (tick.text.find('\n') == std::string::npos) continue;
                const double x =
                    (tick.value - layout.time.min) / (layout.time.max - layout.time.min) * span;
                crowded = crowded || x - lastDate < dateWidth + 12;
                lastDate = x;
            }
            if (!crowded || count == 2) break;
        }
    }
    layout_ = std::move(layout);
    layoutSize_ = size();
    return *layout_;
}

QRectF ChartWidget::plotArea() const {
    return layout().plot;
}

ChartAxis ChartWidget::timeTicks() const {
    return layout().time;
}

ChartAxis ChartWidget::temperatureTicks() const {
    return layout().temperature;
}

QPointF ChartWidget::positionOf(double minute, double degrees) const {
    const Layout& l = layout();
    const QRectF& area = l.plot;
    const double x = area.left() + (minute - l.time.min) / (l.time.max - l.time.min) * area.width();
    const double y = area.bottom() - (degrees - l.temperature.min) /
                                         (l.temperature.max - l.temperature.min) * area.height();
    return {x, y};
}

QPolygonF ChartWidget::curvePoints() const {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(log_.samples.size()));
    for (std::size_t i = 0; i < log_.samples.size(); ++i)
        points.append(positionOf(log_.minutes[i], log_.degrees[i]));
    return points;
}

QPointF ChartWidget::highestMarkPosition() const {
    return positionOf(log_.minutes.at(log_.figures.highestAt), degreesOf(log_.figures.highest));
}

QPointF ChartWidget::lowestMarkPosition() const {
    return positionOf(log_.minutes.at(log_.figures.lowestAt), degreesOf(log_.figures.lowest));
}

double ChartWidget::meanLineY() const {
    return positionOf(log_.minutes.front(), degreesOf(log_.figures.mean)).y();
}

std::optional<std::size_t> ChartWidget::sampleAt(const QPointF& position) const {
    if (log_.samples.empty()) return std::nullopt;
    const QRectF area = plotArea().adjusted(-2, -2, 2, 2);
    if (!area.contains(position)) return std::nullopt;
    const ChartAxis time = timeTicks();
    const double minute =
        time.min + (position.x() - plotArea().left()) / plotArea().width() * (time.max - time.min);
    // By binary search in time order; the earliest of equals.
    const auto found = nearestSampleIndex(
        order_.size(), [&](std::size_t i) { return log_.minutes[order_[i]]; }, minute);
    if (!found) return std::nullopt;
    return order_[*found];
}

QString ChartWidget::pointedText(const QPointF& position) const {
    const auto index = sampleAt(position);
    if (!index) return {};
    return qt(sampleDescription(log_.samples[*index], separator_));
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    const auto index = sampleAt(event->position());
    if (index != pointed_) {
        pointed_ = index;
        update();
    }
    if (index) {
        QToolTip::showText(event->globalPosition().toPoint(),
                           qt(sampleDescription(log_.samples[*index], separator_)), this);
    } else {
        QToolTip::hideText();
    }
}

void ChartWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        layout_.reset();
        picture_ = QPixmap();
    }
}

void ChartWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (pointed_) {
        pointed_.reset();
        update();
    }
}

void ChartWidget::paintEvent(QPaintEvent*) {
    // The chart is drawn once per size; moving the pointer only puts the
    // picture back and draws the pointed sample over it.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.isNull() || picture_.size() != pixels) {
        picture_ = QPixmap(pixels);
        picture_.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        painter.setFont(font());
        paintChart(painter);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    if (log_.samples.empty()) return;
    if (pointed_ && *pointed_ < log_.samples.size()) {
        drawPointedSample(p, frame(), log_.minutes[*pointed_], log_.degrees[*pointed_],
                          ChartMedium::Screen);
    }
}

ChartFrame ChartWidget::frame() const {
    const Layout& l = layout();
    return {l.plot, l.time, l.temperature};
}

void ChartWidget::paintChart(QPainter& p) const {
    if (log_.samples.empty()) {
        p.fillRect(rect(), Qt::white);
        return;
    }
    ChartContent content;
    content.samples = samples_;
    content.decimalSeparator = separator_;
    ChartExtras extras;
    extras.title = period(log_).toStdString();
    ChartMarks& marks = extras.marks.emplace();
    marks.highestMinute = log_.minutes.at(log_.figures.highestAt);
    marks.highestDegrees = degreesOf(log_.figures.highest);
    marks.highestName = log_.highestName;
    marks.lowestMinute = log_.minutes.at(log_.figures.lowestAt);
    marks.lowestDegrees = degreesOf(log_.figures.lowest);
    marks.lowestName = log_.lowestName;
    marks.meanDegrees = degreesOf(log_.figures.mean);
    marks.meanFrom = log_.minutes.front();
    marks.meanTo = log_.minutes.back();
    marks.meanName = log_.meanName;
    marks.size = scaled(kMarkSize);
    drawTemperatureChart(p, QRectF(rect()), frame(), content, ChartMedium::Screen, extras);
}

}  // namespace kalorvis
