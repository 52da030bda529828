#include "graphics/temperature_chart.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "archive/chart_columns.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {

namespace {

// Room each tick's text needs along its axis, in pixels of the font's size.
constexpr double kTimeTickEms = 7.5;
constexpr double kTemperatureTickEms = 2.6;
constexpr double kTickLength = 4;
// Shown when the period holds no sample and no limit: 0..10 degrees.
constexpr std::int32_t kEmptyLowTenths = 0;
constexpr std::int32_t kEmptyHighTenths = 100;

// One look per medium: colours on the screen; on paper black, greys and
// patterns that survive a black-and-white printer.
struct Look {
    QPen curve;
    QPen limit;
    QBrush band;
    QBrush gap;
    QBrush above;
    QBrush below;
    QColor conflict;
    QColor grid;
    QColor midnight;
    QColor axis;
    QColor text;
};

Look lookFor(ChartMedium medium) {
    Look look;
    if (medium == ChartMedium::Screen) {
        look.curve = QPen(QColor(31, 97, 170), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        look.limit = QPen(QColor(200, 60, 40), 1.2, Qt::DashLine);
        look.band = QBrush(QColor(46, 139, 62, 28));
        look.gap = QBrush(QColor(150, 150, 150, 60));
        look.above = QBrush(QColor(220, 40, 40, 60));
        look.below = QBrush(QColor(40, 90, 220, 60));
        look.conflict = QColor(230, 130, 0);
        look.grid = QColor(232, 232, 232);
        look.midnight = QColor(200, 200, 200);
        look.axis = QColor(110, 110, 110);
        look.text = QColor(40, 40, 40);
    } else {
        look.curve = QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        look.limit = QPen(Qt::black, 1.0, Qt::DashLine);
        look.band = QBrush(QColor(0, 0, 0, 18));
        look.gap = QBrush(QColor(0, 0, 0, 110), Qt::Dense6Pattern);
        look.above = QBrush(QColor(0, 0, 0, 120), Qt::BDiagPattern);
        look.below = QBrush(QColor(0, 0, 0, 120), Qt::FDiagPattern);
        look.conflict = Qt::black;
        look.grid = QColor(215, 215, 215);
        look.midnight = QColor(160, 160, 160);
        look.axis = Qt::black;
        look.text = Qt::black;
    }
    return look;
}

struct Frame {
    QRectF plot;
    double from = 0;
    double to = 1;
    double low = 0;  // degrees at the bottom
    double high = 1;
    double x(double minute) const {
        return plot.left() + (minute - from) / (to - from) * plot.width();
    }
    double y(double degrees) const {
        return plot.bottom() - (degrees - low) / (high - low) * plot.height();
    }
};

// The first line of a tick's text and the second, if any.
std::pair<QString, QString> lines(const std::string& text) {
    const QString all = QString::fromStdString(text);
    const qsizetype cut = all.indexOf(QLatin1Char('\n'));
    if (cut < 0) return {all, QString()};
    return {all.left(cut), all.mid(cut + 1)};
}

void drawAxes(QPainter& p, const QRectF& area, const Frame& f, const ChartAxis& time,
              const ChartAxis& temperature, const Look& look) {
    const QFont font = p.font();
    const QFontMetricsF fm(font);
    QFont bold = font;
    bold.setBold(true);
    for (const ChartTick& tick : temperature.ticks) {
        const double y = f.y(tick.value);
        p.setPen(QPen(look.grid, 1));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(look.text);
        p.drawText(QRectF(area.left(), y - fm.height() / 2,
                          f.plot.left() - area.left() - kTickLength - 4, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                   QString::fromStdString(tick.text));
    }
    for (const ChartTick& tick : time.ticks) {
        const double x = f.x(tick.value);
        const bool midnight = std::fmod(tick.value, static_cast<double>(kMinutesPerDay)) == 0;
        p.setPen(QPen(midnight ? look.midnight : look.grid, 1));
        p.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));
        p.setPen(QPen(look.axis, 1));
        p.drawLine(QPointF(x, f.plot.bottom()), QPointF(x, f.plot.bottom() + kTickLength));
        const auto [clock, date] = lines(tick.text);
        const double top = f.plot.bottom() + kTickLength + 2;
        const auto centred = [&](const QString& text, double y) {
            const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 2;
            const double left = std::clamp(x - w / 2, area.left(), area.right() - w);
            p.drawText(QRectF(left, y, w, fm.height()), Qt::AlignCenter | Qt::TextDontClip, text);
        };
        p.setPen(look.text);
        centred(clock, top);
        if (!date.isEmpty()) {
            p.setFont(bold);
            centred(date, top + fm.height());
            p.setFont(font);
        }
    }
    p.setPen(QPen(look.axis, 1));
    p.drawLine(f.plot.bottomLeft(), f.plot.bottomRight());
    p.drawLine(f.plot.bottomLeft(), f.plot.topLeft());
    p.save();
    p.translate(area.left() + 2 + fm.ascent(), f.plot.center().y());
    p.rotate(-90);
    p.setPen(look.text);
    const QString title = QStringLiteral("Temperatura [\u00B0C]");
    p.drawText(QPointF(-fm.horizontalAdvance(title) / 2, 0), title);
    p.restore();
}

// Full-height strips from..to of the plot, clipped to it.
void shade(QPainter& p, const Frame& f, double from, double to, const QBrush& brush) {
    const double left = std::max(f.x(from), f.plot.left());
    const double right = std::min(f.x(to), f.plot.right());
    if (right <= left) return;
    p.fillRect(QRectF(left, f.plot.top(), std::max(1.0, right - left), f.plot.height()), brush);
}

}  // namespace

QRectF temperatureChartPlotArea(const QRectF& area, const QFont& font) {
    const QFontMetricsF fm(font);
    QFont bold = font;
    bold.setBold(true);
    const double top = 0.8 * fm.height();
    const double bottom = 2 * fm.height() + kTickLength + 6;
    const double left =
        2 + fm.height() + 6 + fm.horizontalAdvance(QStringLiteral("-000,0")) + kTickLength + 4;
    const double right =
        QFontMetricsF(bold).horizontalAdvance(QStringLiteral("00.00.0000")) / 2 + 4;
    return QRectF(area.left() + left, area.top() + top, std::max(1.0, area.width() - left - right),
                  std::max(1.0, area.height() - top - bottom));
}

double minuteAtX(const QRectF& plot, WallMinute from, WallMinute to, double x) {
    return static_cast<double>(from) +
           (x - plot.left()) / plot.width() * static_cast<double>(to - from);
}

void drawTemperatureChart(QPainter& p, const QRectF& area, const ChartContent& content,
                          WallMinute from, WallMinute to, ChartMedium medium) {
    if (to <= from) to = from + 1;
    const Look look = lookFor(medium);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);

    Frame f;
    f.plot = temperatureChartPlotArea(area, p.font());
    f.from = static_cast<double>(from);
    f.to = static_cast<double>(to);
    const int columns = std::max(1, static_cast<int>(std::ceil(f.plot.width())));
    const std::span<const ArchivedSample> samples(content.samples);
    const std::vector<ColumnSpan> spans = reduceToColumns(samples, f.from, f.to, columns);

    // The temperature range: the samples in view and the limits.
    std::optional<std::int32_t> low, high;
    for (const ColumnSpan& span : spans) {
        if (span.empty()) continue;
        const std::int32_t l = samples[span.lowest].tenths, h = samples[span.highest].tenths;
        low = low ? std::min(*low, l) : l;
        high = high ? std::max(*high, h) : h;
    }
    for (const auto& limit : {content.limits.lowerTenths, content.limits.upperTenths}) {
        if (!limit) continue;
        low = low ? std::min(*low, *limit) : *limit;
        high = high ? std::max(*high, *limit) : *limit;
    }
    const QFontMetricsF fm(p.font());
    const int temperatureTicks =
        std::max(2, static_cast<int>(f.plot.height() / (kTemperatureTickEms * fm.height())));
    const ChartAxis temperature =
        temperatureAxis(tenthsToTemperature(low.value_or(kEmptyLowTenths)),
                        tenthsToTemperature(high.value_or(kEmptyHighTenths)), temperatureTicks,
                        content.decimalSeparator);
    f.low = temperature.min;
    f.high = temperature.max;
    const int timeTicks =
        std::max(2, static_cast<int>(f.plot.width() / (kTimeTickEms * fm.height())) + 1);
    ChartAxis time = timeAxis(f.from, f.to, timeTicks);
    // The axis keeps the period asked for, whatever room the ticks wanted.
    time.min = f.from;
    time.max = f.to;

    drawAxes(p, area, f, time, temperature, look);

    p.setClipRect(f.plot.adjusted(-1, -1, 1, 1));
    // The limits' band, then what is shaded: gaps and excursions.
    const Limits& limits = content.limits;
    if (limits.lowerTenths && limits.upperTenths) {
        p.fillRect(QRectF(QPointF(f.plot.left(), f.y(tenthsToDegrees(*limits.upperTenths))),
                          QPointF(f.plot.right(), f.y(tenthsToDegrees(*limits.lowerTenths)))),
                   look.band);
    }
    const auto firstGap =
        std::upper_bound(content.gaps.begin(), content.gaps.end(), from,
                         [](WallMinute m, const Gap& gap) { return m < gap.firstAfter; });
    for (auto gap = firstGap; gap != content.gaps.end() && gap->lastBefore < to; ++gap) {
        shade(p, f, static_cast<double>(gap->lastBefore), static_cast<double>(gap->firstAfter),
              look.gap);
    }
    for (const Excursion& excursion : content.excursions) {
        if (excursion.end < from || excursion.start > to) continue;
        shade(p, f, static_cast<double>(excursion.start), static_cast<double>(excursion.end),
              excursion.above ? look.above : look.below);
    }
    p.setPen(look.limit);
    for (const auto& limit : {limits.lowerTenths, limits.upperTenths}) {
        if (!limit) continue;
        const double y = f.y(tenthsToDegrees(*limit));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
    }

    // The curve: through each column's first, lowest, highest and last
    // sample, broken wherever a gap lies between two of them.
    const std::vector<std::size_t> picks = curveSamples(spans);
    // A dense band is thousands of short vertical strokes: drawn as plain
    // one-pixel lines it costs a fraction of a wide, smoothed outline.
    const bool dense = picks.size() > static_cast<std::size_t>(columns);
    QPen curvePen = look.curve;
    if (dense) {
        curvePen.setWidthF(medium == ChartMedium::Screen ? 0 : curvePen.widthF() / 2);
        curvePen.setJoinStyle(Qt::MiterJoin);
        curvePen.setCapStyle(Qt::FlatCap);
        p.setRenderHint(QPainter::Antialiasing, medium == ChartMedium::Print);
    }
    p.setPen(curvePen);
    QPolygonF run;
    const auto flush = [&] {
        if (run.size() == 1) {
            p.drawPoint(run.front());
        } else if (run.size() > 1) {
            p.drawPolyline(run);
        }
        run.clear();
    };
    for (std::size_t k = 0; k < picks.size(); ++k) {
        const ArchivedSample& s = samples[picks[k]];
        if (k > 0 && gapBetween(content.gaps, samples[picks[k - 1]].minute, s.minute)) flush();
        run.append(QPointF(f.x(static_cast<double>(s.minute)), f.y(tenthsToDegrees(s.tenths))));
    }
    flush();
    p.setRenderHint(QPainter::Antialiasing);

    // Conflicts: a mark at the foot of the plot for each minute in view.
    const auto firstConflict =
        std::lower_bound(content.conflictMinutes.begin(), content.conflictMinutes.end(), from);
    const double mark = std::max(3.0, fm.height() / 3);
    p.setPen(QPen(look.conflict, 1.5));
    double lastX = -1e9;
    for (auto it = firstConflict; it != content.conflictMinutes.end() && *it <= to; ++it) {
        const double x = f.x(static_cast<double>(*it));
        if (x - lastX < 1) continue;  // one mark per pixel is enough
        lastX = x;
        const double y = f.plot.bottom() - 2;
        p.drawLine(QPointF(x - mark / 2, y - mark), QPointF(x + mark / 2, y));
        p.drawLine(QPointF(x - mark / 2, y), QPointF(x + mark / 2, y - mark));
    }
    p.restore();
}

}  // namespace kalorvis
