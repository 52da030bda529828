/*
 * Draws a log's temperature curve with its axes, mean line and marked extremes, and shows the
 * sample nearest in time to the pointer. setLog takes the data and drops what was derived from the
 * old log; layout then works out the plot area and both axes when first needed, and positionOf
 * maps values to pixels through them. paintEvent keeps the finished chart as a pixmap and draws
 * the pointed sample over it. Samples stay in log order, while order_ lists their indices by time
 * for searching and for thinning out dense logs.
 */
#include "app/recorder/chart_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "app/shared/window_layout.h"
#include "archive/chart_columns.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

// Room each tick's text needs along its axis, in 96-dpi pixels.
constexpr int kTimeTickSpacing = 64;
constexpr int kTemperatureTickSpacing = 38;
constexpr int kMarkSize = 11;
constexpr int kTickLength = 4;

const QColor kCurveColour(31, 97, 170);
const QColor kHighestColour(204, 43, 43);
const QColor kLowestColour(38, 120, 196);
const QColor kMeanColour(46, 139, 62);
const QColor kGridColour(232, 232, 232);
const QColor kMidnightColour(190, 190, 190);
const QColor kAxisColour(110, 110, 110);
const QColor kTextColour(40, 40, 40);

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// The first line of a tick's text and the second, if any.
std::pair<QString, QString> lines(const std::string& text) {
    const QString all = qt(text);
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    // A text of one line gives an empty second part, which the drawing code tests before it draws
    // a date.
    if (cut < 0) return {all, QString()};
    return {all.left(cut), all.mid(cut + 1)};
}

// The period the log covers, as the chart's title.
QString period(const LogChart& log) {
    // An empty log has no title; front and back would be invalid on it.
    if (log.samples.empty()) return {};
    return qt(sampleTimeText(log.samples.front().time)) + QStringLiteral(" \u2013 ") +
           qt(sampleTimeText(log.samples.back().time));
}

// Where a text's white box goes: at anchor as align says, moved inside bounds.
QRectF labelBox(const QFontMetricsF& fm, const QString& text, QPointF anchor, Qt::Alignment align,
                const QRectF& bounds) {
    // The box leaves 4 pixels on each side of the text and 1 above and below.
    const QSizeF size(fm.horizontalAdvance(text) + 8, fm.height() + 2);
    QPointF topLeft = anchor;
    if (align & Qt::AlignHCenter) topLeft.rx() -= size.width() / 2;
    if (align & Qt::AlignRight) topLeft.rx() -= size.width();
    if (align & Qt::AlignBottom) topLeft.ry() -= size.height();
    if (align & Qt::AlignVCenter) topLeft.ry() -= size.height() / 2;
    // With bounds from 0 to 100, a box 30 wide centred on 95 would start at 80 and is moved to 70.
    // The inner maximum keeps the clamp's limits in order when the text is wider than the bounds;
    // the box then starts at their left edge.
    topLeft.setX(std::clamp(topLeft.x(), bounds.left(),
                            std::max(bounds.left(), bounds.right() - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), bounds.top(),
                            std::max(bounds.top(), bounds.bottom() - size.height())));
    return QRectF(topLeft, size);
}

// One candidate spot for a name. The alignment tells which part of the box sits on the anchor, so
// AlignBottom puts the box above it and AlignTop below it.
struct LabelPlace {
    QPointF anchor;
    Qt::Alignment align;
};

// Draws a mark's name at the first of the places whose box does not cover
// a name drawn before (the last place when all do), and keeps its box.
void drawLabel(QPainter& p, const QString& text, std::initializer_list<LabelPlace> places,
               const QRectF& bounds, const QColor& colour, std::vector<QRectF>& taken) {
    const QFontMetricsF fm(p.font());
    QRectF box;
    for (const LabelPlace& place : places) {
        box = labelBox(fm, text, place.anchor, place.align, bounds);
        const bool free = std::none_of(taken.begin(), taken.end(),
                                       [&](const QRectF& other) { return other.intersects(box); });
        if (free) break;
    }
    taken.push_back(box);
    p.setPen(Qt::NoPen);
    // Slightly transparent, so the curve still shows faintly behind a name.
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

// The point lies inside the triangle, not at its tip. For size 10 the height is 9: pointing up,
// the tip is 5.4 above the point, the base 3.6 below it and 5 wide to each side. Widget y grows
// downwards, hence the negative tip.
QPolygonF triangle(QPointF at, double size, bool up) {
    const double h = size * 0.9, w = size / 2;
    const double tip = up ? -h * 0.6 : h * 0.6, base = up ? h * 0.4 : -h * 0.4;
    return QPolygonF({QPointF(at.x(), at.y() + tip), QPointF(at.x() - w, at.y() + base),
                      QPointF(at.x() + w, at.y() + base)});
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("chart"));
    // Without tracking, moves would arrive only while a button is held and the tooltip would not
    // follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent must cover the whole widget; the
    // white-filled picture does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartWidget::setLog(LogChart chart, std::string decimalSeparator) {
    log_ = std::move(chart);
    separator_ = std::move(decimalSeparator);
    // The old index, layout and picture belong to the previous log. The layout is checked only
    // against the widget's size, so a new log at the same size would otherwise keep the old axes.
    pointed_.reset();
    layout_.reset();
    picture_ = QPixmap();
    // Minutes 10, 12, 11 give the order 0, 2, 1. The sort is stable, so samples of the same minute
    // keep their log order and a search can settle on the earliest of them.
    order_.resize(log_.minutes.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order_.begin(), order_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return log_.minutes[a] < log_.minutes[b];
    });
    update();
}

QSize ChartWidget::sizeHint() const {
    return {scaled(760), scaled(440)};
}

QSize ChartWidget::minimumSizeHint() const {
    return {scaled(380), scaled(240)};
}

double ChartWidget::degreesOf(TempValue value) const {
    // Both sides become double before the division, so the fraction of a degree is kept.
    return static_cast<double>(value) / static_cast<double>(kTenThousandthsPerDegree);
}

// Computes the layout once and returns the kept one while the size is unchanged. Whatever else it
// depends on, the log and the font, must reset layout_ when it changes, as setLog and changeEvent
// do.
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
    // At least 1 pixel, as for the width below, so that a tiny widget still has a plot with a
    // positive size to divide by.
    const double plotHeight = std::max(1.0, height() - top - bottom);
    // The temperature axis comes first: it needs only the plot's height, and its tick texts set
    // the left margin and with it the width left for the time axis.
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
        // Ticks stand at both ends of the gaps, hence one more than the gaps that fit: 640 pixels
        // at a spacing of 64 give 11.
        int count = std::max(2, static_cast<int>(span / scaled(kTimeTickSpacing)) + 1);
        // Tries again with one tick fewer while dates are too close. The count starts at 2 or
        // more, so the loop ends at 2 at the latest, crowded or not.
        for (;; --count) {
            layout.time = timeAxis(log_.minutes.front(), log_.minutes.back(), count);
            // Far to the left, so the first date is never taken as crowded.
            double lastDate = -1e9;
            bool crowded = false;
            for (const ChartTick& tick : layout.time.ticks) {
                // Only a tick whose text has a second line carries a date; the others take no room
                // in that row.
                if (tick.text.find('\n') == std::string::npos) continue;
                const double x =
                    (tick.value - layout.time.min) / (layout.time.max - layout.time.min) * span;
                // Dates are centred under their ticks, so two of them need a full date's width
                // between ticks, plus 12 pixels of air.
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

// Maps both axes linearly, with y turned over because pixels grow downwards. On a plot starting at
// 60 and 600 wide, with an axis from 0 to 1440, minute 720 lands at 360. It needs a log with
// samples, since layout leaves both axes unset without one.
QPointF ChartWidget::positionOf(double minute, double degrees) const {
    const Layout& l = layout();
    const QRectF& area = l.plot;
    const double x = area.left() + (minute - l.time.min) / (l.time.max - l.time.min) * area.width();
    const double y = area.bottom() - (degrees - l.temperature.min) /
                                         (l.temperature.max - l.temperature.min) * area.height();
    return {x, y};
}

// Every sample in log order, without the thinning that drawnSamples does for painting.
QPolygonF ChartWidget::curvePoints() const {
    QPolygonF points;
    points.reserve(static_cast<qsizetype>(log_.samples.size()));
    for (std::size_t i = 0; i < log_.samples.size(); ++i)
        points.append(positionOf(log_.minutes[i], log_.degrees[i]));
    return points;
}

QPointF ChartWidget::highestMarkPosition() const {
    // On an empty log at() throws instead of reading past the end; the same holds for the lowest
    // mark.
    return positionOf(log_.minutes.at(log_.figures.highestAt), degreesOf(log_.figures.highest));
}

QPointF ChartWidget::lowestMarkPosition() const {
    return positionOf(log_.minutes.at(log_.figures.lowestAt), degreesOf(log_.figures.lowest));
}

double ChartWidget::meanLineY() const {
    // Only the height is used, so any minute would do. The log must not be empty, as front() needs
    // an element.
    return positionOf(log_.minutes.front(), degreesOf(log_.figures.mean)).y();
}

std::optional<std::size_t> ChartWidget::sampleAt(const QPointF& position) const {
    if (log_.samples.empty()) return std::nullopt;
    // Two pixels of slack let samples on the very edge of the plot be pointed at.
    const QRectF area = plotArea().adjusted(-2, -2, 2, 2);
    if (!area.contains(position)) return std::nullopt;
    const ChartAxis time = timeTicks();
    // The inverse of positionOf for x. The pointer's height plays no part beyond being inside the
    // plot, so the nearest sample in time wins even if the curve runs far above or below.
    const double minute =
        time.min + (position.x() - plotArea().left()) / plotArea().width() * (time.max - time.min);
    // By binary search in time order; the earliest of equals.
    const auto found = nearestSampleIndex(
        order_.size(), [&](std::size_t i) { return log_.minutes[order_[i]]; }, minute);
    if (!found) return std::nullopt;
    // The search counts in time order; callers expect an index into the log.
    return order_[*found];
}

std::vector<std::size_t> ChartWidget::drawnSamples() const {
    std::vector<std::size_t> drawn;
    const Layout& l = layout();
    const int columns = std::max(1, static_cast<int>(std::ceil(l.plot.width())));
    const std::size_t count = log_.samples.size();
    // Thinning keeps up to four samples per column, so it gains nothing below that number: a plot
    // of 600 columns draws up to 2400 samples as they are, in log order.
    if (count <= 4 * static_cast<std::size_t>(columns)) {
        drawn.resize(count);
        for (std::size_t i = 0; i < count; ++i) drawn[i] = i;
        return drawn;
    }
    // The reduction reads the samples through order_, in time order, so each column covers one
    // stretch of time even where the log itself is out of order.
    const auto spans = reduceToColumns(
        count, [&](std::size_t i) { return log_.minutes[order_[i]]; },
        [&](std::size_t i) { return log_.samples[order_[i]].temperature; }, l.time.min, l.time.max,
        columns);
    // Back from places in time order to indices into the log.
    for (std::size_t i : curveSamples(spans)) drawn.push_back(order_[i]);
    return drawn;
}

QString ChartWidget::pointedText(const QPointF& position) const {
    const auto index = sampleAt(position);
    if (!index) return {};
    return qt(sampleDescription(log_.samples[*index], separator_));
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    const auto index = sampleAt(event->position());
    // Repaints only when another sample is pointed at, not on each pixel of movement.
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
        // A new font changes the margins and tick texts while the size stays the same, so the size
        // check in layout would not notice it.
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
    // The picture is kept in device pixels: 760 wide at a ratio of 1.5 makes 1140. Comparing in
    // these also redraws it when the ratio changes.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (picture_.isNull() || picture_.size() != pixels) {
        picture_ = QPixmap(pixels);
        // Set before painting starts, so paintChart can go on working in widget coordinates.
        picture_.setDevicePixelRatio(ratio);
        QPainter painter(&picture_);
        // A painter on a pixmap does not take over the widget's font, and the layout was measured
        // with that font.
        painter.setFont(font());
        paintChart(painter);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
    if (log_.samples.empty()) return;
    p.setRenderHint(QPainter::Antialiasing);
    if (pointed_ && *pointed_ < log_.samples.size()) {
        const QRectF area = plotArea();
        const QPointF at = positionOf(log_.minutes[*pointed_], log_.degrees[*pointed_]);
        p.setPen(QPen(kAxisColour, 1, Qt::DotLine));
        p.drawLine(QPointF(at.x(), area.top()), QPointF(at.x(), area.bottom()));
        p.setPen(QPen(kCurveColour, 2));
        p.setBrush(Qt::white);
        p.drawEllipse(at, 4.5, 4.5);
    }
}

void ChartWidget::paintChart(QPainter& p) const {
    // Covers every pixel, which the opaque paint attribute relies on, and is all that an empty log
    // shows.
    p.fillRect(rect(), Qt::white);
    if (log_.samples.empty()) return;
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF area = plotArea();
    const ChartAxis time = timeTicks();
    const ChartAxis temperature = temperatureTicks();
    const QFontMetricsF fm(font());

    // Title: the period of the log.
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(kTextColour);
    p.drawText(QRectF(0, 0, width(), 1.8 * fm.height()), Qt::AlignCenter | Qt::TextDontClip,
               period(log_));
    p.setFont(font());

    // Grid: a line per tick, a darker one at each midnight.
    for (const ChartTick& tick : temperature.ticks) {
        // Only y is used here, so the minute passed is just a valid one; the time ticks below do
        // the same with x.
        const double y = positionOf(time.min, tick.value).y();
        p.setPen(QPen(kGridColour, 1));
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        p.setPen(kTextColour);
        p.drawText(QRectF(0, y - fm.height() / 2, area.left() - kTickLength - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip, qt(tick.text));
    }
    for (const ChartTick& tick : time.ticks) {
        const double x = positionOf(tick.value, temperature.min).x();
        // Tick values count minutes, so a whole multiple of a day's minutes is a midnight.
        const bool midnight = std::fmod(tick.value, static_cast<double>(kMinutesPerDay)) == 0;
        p.setPen(QPen(midnight ? kMidnightColour : kGridColour, 1));
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.setPen(QPen(kAxisColour, 1));
        p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + kTickLength));

        const auto [clock, date] = lines(tick.text);
        const double textTop = area.bottom() + kTickLength + 2;
        // Centred under the tick, but kept inside the widget.
        const auto centred = [&](const QString& text, double top) {
            // Measures with the painter's current font, so the bold font must be set before a date
            // is centred.
            const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 2;
            const double left = std::clamp(x - w / 2, 0.0, width() - w);
            p.drawText(QRectF(left, top, w, fm.height()), Qt::AlignCenter | Qt::TextDontClip, text);
        };
        p.setPen(kTextColour);
        centred(clock, textTop);
        if (!date.isEmpty()) {
            p.setFont(bold);
            centred(date, textTop + fm.height());
            // Back to the plain font, or the next tick's clock time would be bold.
            p.setFont(font());
        }
    }

    // Axes and the temperature axis's title, turned upright.
    p.setPen(QPen(kAxisColour, 1));
    p.drawLine(area.bottomLeft(), area.bottomRight());
    p.drawLine(area.bottomLeft(), area.topLeft());
    p.save();
    // Moves the origin to the title's baseline at mid-height before turning; after the turn, text
    // runs upwards, and starting half its length back centres it.
    p.translate(6 + fm.ascent(), area.center().y());
    p.rotate(-90);
    p.setPen(kTextColour);
    const QString axisTitle = QStringLiteral("Temperatura [\u00B0C]");
    p.drawText(QPointF(-fm.horizontalAdvance(axisTitle) / 2, 0), axisTitle);
    p.restore();

    // The mean across the log, then the curve over it.
    p.save();
    // Keeps the lines inside the plot, with a pixel to spare for strokes on its edge. The restore
    // below lifts the clip so the marks are not cut off at the border.
    p.setClipRect(area.adjusted(-1, -1, 1, 1));
    const double meanY = meanLineY();
    const QPointF meanFrom(positionOf(log_.minutes.front(), 0).x(), meanY);
    const QPointF meanTo(positionOf(log_.minutes.back(), 0).x(), meanY);
    p.setPen(QPen(kMeanColour, 1.4, Qt::DashLine));
    p.drawLine(meanFrom, meanTo);
    // Through each pixel column's first, lowest, highest and last sample:
    // the same line where samples are few, their band where they are many.
    QPolygonF curve;
    for (std::size_t i : drawnSamples()) curve.append(positionOf(log_.minutes[i], log_.degrees[i]));
    // Fewer points than samples means drawnSamples has thinned the log.
    if (curve.size() != static_cast<qsizetype>(log_.samples.size())) {
        // A dense band: plain one-pixel strokes cost a fraction of a wide,
        // smoothed outline of thousands of short zigzags.
        p.setRenderHint(QPainter::Antialiasing, false);
        // Width 0 is Qt's cosmetic pen, one device pixel wide at any scale.
        p.setPen(QPen(kCurveColour, 0));
    } else {
        p.setPen(QPen(kCurveColour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
    p.drawPolyline(curve);
    p.setRenderHint(QPainter::Antialiasing);
    p.restore();

    // The marks and their names.
    const QPointF highest = highestMarkPosition();
    const QPointF lowest = lowestMarkPosition();
    const double mark = scaled(kMarkSize);
    // The white outline sets the marks off from the curve beneath them.
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kHighestColour);
    p.drawPolygon(triangle(highest, mark, true));
    p.setBrush(kLowestColour);
    p.drawPolygon(triangle(lowest, mark, false));
    // Each name beside its mark; where names would cover one another (a flat
    // log has all three on one level) the later ones move aside.
    std::vector<QRectF> taken;
    // The triangle's tip reaches 0.54 of the mark's size from its point, so 0.7 clears it: for a
    // mark of 11, 7.7 against 5.94.
    const double gap = mark * 0.7;
    const auto colourOf = [](const QColor& c) { return c.darker(115); };
    const Qt::Alignment above = Qt::AlignHCenter | Qt::AlignBottom;
    const Qt::Alignment below = Qt::AlignHCenter | Qt::AlignTop;
    // The order of the calls is the order of choice: the highest mark's name is placed first, with
    // nothing to avoid, and the mean's name last.
    drawLabel(
        p, qt(log_.highestName),
        {{{highest.x(), highest.y() - gap}, above}, {{highest.x(), highest.y() + gap}, below}},
        area, colourOf(kHighestColour), taken);
    // Prefers the side away from the curve, then the other side, then a spot 1.6 text heights
    // further down.
    drawLabel(p, qt(log_.lowestName),
              {{{lowest.x(), lowest.y() + gap}, below},
               {{lowest.x(), lowest.y() - gap}, above},
               {{lowest.x(), lowest.y() + gap + 1.6 * fm.height()}, below}},
              area, colourOf(kLowestColour), taken);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignBottom;
    // Tries above and below the line at its right end, then at its left end, and finally higher up
    // on the right, where it is drawn even if it covers another name.
    drawLabel(p, qt(log_.meanName),
              {{{meanTo.x() - 4, meanY - 2}, right},
               {{meanTo.x() - 4, meanY + 2}, Qt::AlignRight | Qt::AlignTop},
               {{meanFrom.x() + 4, meanY - 2}, Qt::AlignLeft | Qt::AlignBottom},
               {{meanFrom.x() + 4, meanY + 2}, Qt::AlignLeft | Qt::AlignTop},
               {{meanTo.x() - 4, meanY - 2 - 1.6 * fm.height()}, right}},
              area, colourOf(kMeanColour), taken);
}

}  // namespace kalorvis
