#include "graphics/temperature_chart.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "archive/chart_columns.h"
#include "model/tenths.h"
#include "model/terms.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {

namespace {

QString termText(std::string_view term) {
    return QString::fromUtf8(term.data(), static_cast<qsizetype>(term.size()));
}

// Room each tick's text needs along its axis, in pixels of the font's size.
constexpr double kTimeTickEms = 7.5;
constexpr double kTemperatureTickEms = 2.6;
constexpr double kTickLength = 4;
// Shown when the period holds no sample and no limit: 0..10 degrees.
constexpr std::int32_t kEmptyLowTenths = 0;
constexpr std::int32_t kEmptyHighTenths = 100;

// Lines across a strip: angle in degrees (0 along the time axis, 45 rising,
// -45 falling, 90 upright), their distance and width in millimetres, so that
// a printer draws them as lines at any resolution.
struct Hatch {
    double angle = 45;
    double spacingMm = 1.5;
    double widthMm = 0.15;
    bool crossed = false;  // and the same lines at -angle
};

// One look per medium: colours on the screen; on paper black, greys and
// hatching that survive a black-and-white printer.
struct Look {
    double px = 1;  // a screen pixel's size on the medium, for spacing and lines
    QPen curve;
    QPen limit;
    QBrush band;
    QBrush gap;
    QBrush above;
    QBrush below;
    std::optional<Hatch> gapHatch;  // on paper instead of the brushes
    std::optional<Hatch> aboveHatch;
    std::optional<Hatch> belowHatch;
    bool limitNames = false;  // each limit's line named at its right end
    QColor conflict;
    // A conflict's cross: its size in lines of text, at least minimum pixels.
    double conflictLines = 1.0 / 3;
    double conflictMinimum = 3;
    double conflictPen = 1.5;
    QColor grid;
    QColor midnight;
    QColor axis;
    QColor text;
    QPen mean;
    QColor highest;
    QColor lowest;
};

// The device's dots in a millimetre.
double dotsPerMm(const QPainter& p) {
    const QPaintDevice* device = p.device();
    return (device != nullptr ? device->logicalDpiX() : 96) / 25.4;
}

constexpr double kMmPerScreenPixel = 25.4 / 96;

Look lookFor(ChartMedium medium, double mm) {
    Look look;
    if (medium == ChartMedium::Screen) {
        look.curve = QPen(QColor(31, 97, 170), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        look.limit = QPen(QColor(200, 60, 40), 1.2, Qt::DashLine);
        look.band = QBrush(QColor(46, 139, 62, 28));
        look.gap = QBrush(QColor(150, 150, 150, 60));
        look.above = QBrush(QColor(220, 40, 40, 60));
        look.below = QBrush(QColor(40, 90, 220, 60));
        look.conflict = QColor(230, 130, 0);
        // On screen a cross must read at a glance: two thirds of a line.
        look.conflictLines = 2.0 / 3;
        look.conflictMinimum = 8;
        look.conflictPen = 2.0;
        look.grid = QColor(232, 232, 232);
        look.midnight = QColor(200, 200, 200);
        look.axis = QColor(110, 110, 110);
        look.text = QColor(40, 40, 40);
        look.mean = QPen(QColor(46, 139, 62), 1.4, Qt::DashLine);
        look.highest = QColor(204, 43, 43);
        look.lowest = QColor(38, 120, 196);
    } else {
        // Widths in millimetres: a 300 dpi file and a 1200 dpi printer alike.
        look.px = kMmPerScreenPixel * mm;
        look.curve = QPen(Qt::black, 0.3 * mm, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        look.limit = QPen(Qt::black, 0.25 * mm, Qt::DashLine);
        look.band = QBrush(QColor(0, 0, 0, 18));
        // Excursions hatched rising above, falling below; gaps crossed, wider
        // apart, so that a long gap stays light and a short one no bar.
        look.aboveHatch = Hatch{45, 1.4, 0.15};
        look.belowHatch = Hatch{-45, 1.4, 0.15};
        look.gapHatch = Hatch{45, 2.0, 0.1, true};
        look.limitNames = true;
        look.conflict = Qt::black;
        look.grid = QColor(215, 215, 215);
        look.midnight = QColor(160, 160, 160);
        look.axis = Qt::black;
        look.text = Qt::black;
        look.mean = QPen(Qt::black, 0.25 * mm, Qt::DashLine);
        look.highest = Qt::black;
        look.lowest = QColor(110, 110, 110);
    }
    return look;
}

Look lookFor(ChartMedium medium, const QPainter& p) {
    return lookFor(medium, dotsPerMm(p));
}

// The frame's mapping, for the drawing.
struct Frame {
    QRectF plot;
    double from = 0;
    double to = 1;
    double low = 0;  // degrees at the bottom
    double high = 1;
    explicit Frame(const ChartFrame& frame)
        : plot(frame.plot),
          from(frame.time.min),
          to(frame.time.max),
          low(frame.temperature.min),
          high(frame.temperature.max) {}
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
    const double px = look.px;
    // The time axis's texts start here; the temperatures' stay above it.
    const double timeTextTop = f.plot.bottom() + (kTickLength + 2) * px;
    for (const ChartTick& tick : temperature.ticks) {
        const double y = f.y(tick.value);
        p.setPen(QPen(look.grid, px));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
        p.setPen(look.text);
        QRectF box(area.left(), y - fm.height() / 2,
                   f.plot.left() - area.left() - (kTickLength + 4) * px, fm.height());
        // The lowest text moves up clear of the first time ("0:00") below it.
        const double clearance = f.plot.bottom() + kTickLength * px;
        if (box.bottom() > clearance) box.moveBottom(clearance);
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter | Qt::TextDontClip,
                   QString::fromStdString(tick.text));
    }
    for (const ChartTick& tick : time.ticks) {
        const double x = f.x(tick.value);
        const bool midnight = std::fmod(tick.value, static_cast<double>(kMinutesPerDay)) == 0;
        p.setPen(QPen(midnight ? look.midnight : look.grid, px));
        p.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));
        p.setPen(QPen(look.axis, px));
        p.drawLine(QPointF(x, f.plot.bottom()), QPointF(x, f.plot.bottom() + kTickLength * px));
        const auto [clock, date] = lines(tick.text);
        const auto centred = [&](const QString& text, double y) {
            const double w = QFontMetricsF(p.font()).horizontalAdvance(text) + 2 * px;
            const double left = std::clamp(x - w / 2, area.left(), area.right() - w);
            p.drawText(QRectF(left, y, w, fm.height()), Qt::AlignCenter | Qt::TextDontClip, text);
        };
        p.setPen(look.text);
        centred(clock, timeTextTop);
        if (!date.isEmpty()) {
            p.setFont(bold);
            centred(date, timeTextTop + fm.height());
            p.setFont(font);
        }
    }
    p.setPen(QPen(look.axis, px));
    p.drawLine(f.plot.bottomLeft(), f.plot.bottomRight());
    p.drawLine(f.plot.bottomLeft(), f.plot.topLeft());
    p.save();
    p.translate(area.left() + 2 * px + fm.ascent(), f.plot.center().y());
    p.rotate(-90);
    p.setPen(look.text);
    const QString title = QStringLiteral("Temperatura [\u00B0C]");
    p.drawText(QPointF(-fm.horizontalAdvance(title) / 2, 0), title);
    p.restore();
}

// Parallel lines over rect, clipped to it, laid on one grid over the whole
// device so that neighbouring strips continue each other.
void drawHatch(QPainter& p, const QRectF& rect, const Hatch& hatch, double mm) {
    if (hatch.crossed) {
        Hatch single = hatch;
        single.crossed = false;
        drawHatch(p, rect, single, mm);
        single.angle = -hatch.angle;
        drawHatch(p, rect, single, mm);
        return;
    }
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
    p.setPen(QPen(Qt::black, hatch.widthMm * mm, Qt::SolidLine, Qt::FlatCap));
    const double spacing = hatch.spacingMm * mm;
    if (hatch.angle == 90) {
        for (double x = std::floor(rect.left() / spacing) * spacing; x <= rect.right();
             x += spacing)
            p.drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
    } else {
        // Lines y = c - slope * x, c stepping by the spacing across them.
        const double slope = std::tan(hatch.angle * std::acos(-1.0) / 180);
        const double step = spacing * std::sqrt(1 + slope * slope);
        const auto cAt = [&](double x, double y) { return y + slope * x; };
        const double c1 = cAt(rect.left(), rect.top()), c2 = cAt(rect.right(), rect.top());
        const double c3 = cAt(rect.left(), rect.bottom()), c4 = cAt(rect.right(), rect.bottom());
        const double low = std::min({c1, c2, c3, c4}), high = std::max({c1, c2, c3, c4});
        for (double c = std::floor(low / step) * step; c <= high; c += step) {
            p.drawLine(QPointF(rect.left(), c - slope * rect.left()),
                       QPointF(rect.right(), c - slope * rect.right()));
        }
    }
    p.restore();
}

// Full-height strips from..to of the plot, clipped to it: filled on the
// screen, hatched on paper.
void shade(QPainter& p, const Frame& f, double from, double to, const QBrush& brush,
           const std::optional<Hatch>& hatch, const Look& look) {
    const double left = std::max(f.x(from), f.plot.left());
    const double right = std::min(f.x(to), f.plot.right());
    if (right <= left) return;
    const QRectF strip(left, f.plot.top(), std::max(look.px, right - left), f.plot.height());
    if (hatch) {
        drawHatch(p, strip, *hatch, look.px / kMmPerScreenPixel);
    } else {
        p.fillRect(strip, brush);
    }
}

// Where a text's white box goes: at anchor as align says, moved inside bounds.
QRectF labelBox(const QFontMetricsF& fm, const QString& text, QPointF anchor, Qt::Alignment align,
                const QRectF& bounds) {
    const QSizeF size(fm.horizontalAdvance(text) + 8, fm.height() + 2);
    QPointF topLeft = anchor;
    if (align & Qt::AlignHCenter) topLeft.rx() -= size.width() / 2;
    if (align & Qt::AlignRight) topLeft.rx() -= size.width();
    if (align & Qt::AlignBottom) topLeft.ry() -= size.height();
    if (align & Qt::AlignVCenter) topLeft.ry() -= size.height() / 2;
    topLeft.setX(std::clamp(topLeft.x(), bounds.left(),
                            std::max(bounds.left(), bounds.right() - size.width())));
    topLeft.setY(std::clamp(topLeft.y(), bounds.top(),
                            std::max(bounds.top(), bounds.bottom() - size.height())));
    return QRectF(topLeft, size);
}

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
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(box, 3, 3);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, text);
}

QPolygonF triangle(QPointF at, double size, bool up) {
    const double h = size * 0.9, w = size / 2;
    const double tip = up ? -h * 0.6 : h * 0.6, base = up ? h * 0.4 : -h * 0.4;
    return QPolygonF({QPointF(at.x(), at.y() + tip), QPointF(at.x() - w, at.y() + base),
                      QPointF(at.x() + w, at.y() + base)});
}

// The highest and the lowest sample's triangles and the names of the marks;
// where names would cover one another (a flat log has all three on one
// level) the later ones move aside.
void drawMarks(QPainter& p, const Frame& f, const ChartMarks& marks, const Look& look) {
    const QFontMetricsF fm(p.font());
    const QPointF highest(f.x(marks.highestMinute), f.y(marks.highestDegrees));
    const QPointF lowest(f.x(marks.lowestMinute), f.y(marks.lowestDegrees));
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(look.highest);
    p.drawPolygon(triangle(highest, marks.size, true));
    p.setBrush(look.lowest);
    p.drawPolygon(triangle(lowest, marks.size, false));
    std::vector<QRectF> taken;
    const double gap = marks.size * 0.7;
    const auto colourOf = [](const QColor& c) { return c.darker(115); };
    const Qt::Alignment above = Qt::AlignHCenter | Qt::AlignBottom;
    const Qt::Alignment below = Qt::AlignHCenter | Qt::AlignTop;
    const QRectF& area = f.plot;
    drawLabel(
        p, QString::fromStdString(marks.highestName),
        {{{highest.x(), highest.y() - gap}, above}, {{highest.x(), highest.y() + gap}, below}},
        area, colourOf(look.highest), taken);
    drawLabel(p, QString::fromStdString(marks.lowestName),
              {{{lowest.x(), lowest.y() + gap}, below},
               {{lowest.x(), lowest.y() - gap}, above},
               {{lowest.x(), lowest.y() + gap + 1.6 * fm.height()}, below}},
              area, colourOf(look.lowest), taken);
    const double meanY = f.y(marks.meanDegrees);
    const double meanFrom = f.x(marks.meanFrom), meanTo = f.x(marks.meanTo);
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignBottom;
    drawLabel(p, QString::fromStdString(marks.meanName),
              {{{meanTo - 4, meanY - 2}, right},
               {{meanTo - 4, meanY + 2}, Qt::AlignRight | Qt::AlignTop},
               {{meanFrom + 4, meanY - 2}, Qt::AlignLeft | Qt::AlignBottom},
               {{meanFrom + 4, meanY + 2}, Qt::AlignLeft | Qt::AlignTop},
               {{meanTo - 4, meanY - 2 - 1.6 * fm.height()}, right}},
              area, colourOf(look.mean.color()), taken);
}

// Each limit's line named at its right end, the upper one above its line,
// the lower one below (or the other side where the plot ends), drawn under
// the curve.
void drawLimitNames(QPainter& p, const Frame& f, const Limits& limits, std::string_view separator,
                    const Look& look) {
    const QFontMetricsF fm(p.font());
    p.save();
    p.setPen(look.text);
    const auto name = [&](std::int32_t tenths, const char* which, bool above) {
        const QString text = QString::fromUtf8(which) +
                             QString::fromStdString(degreesTextOfTenths(tenths, separator));
        const double y = f.y(tenthsToDegrees(tenths));
        const double room = 2 * look.px;
        if (above && y - room - fm.height() < f.plot.top()) above = false;
        if (!above && y + room + fm.height() > f.plot.bottom()) above = true;
        const QRectF box(f.plot.left(), above ? y - room - fm.height() : y + room,
                         f.plot.width() - 4 * look.px, fm.height());
        p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    };
    if (limits.upperTenths) name(*limits.upperTenths, "górna granica ", true);
    if (limits.lowerTenths) name(*limits.lowerTenths, "dolna granica ", false);
    p.restore();
}

// The key beneath a chart: what each hatching and mark means, those the
// content can show.
enum class LegendKey { Above, Below, Gap, Conflict };

struct LegendItem {
    LegendKey key;
    QString text;
    QRectF swatch;  // where it goes, from the legend's corner
    QRectF label;
};

// The items of content's key laid out in rows of width: a swatch, its text.
std::vector<LegendItem> legendLayout(const QFontMetricsF& fm, double width,
                                     const ChartContent& content) {
    std::vector<LegendItem> items;
    if (content.limits.upperTenths)
        items.push_back({LegendKey::Above, termText(terms::kAboveUpper), {}, {}});
    if (content.limits.lowerTenths)
        items.push_back({LegendKey::Below, termText(terms::kBelowLower), {}, {}});
    if (!content.gaps.empty())
        items.push_back({LegendKey::Gap, QStringLiteral("przerwa w pomiarach"), {}, {}});
    if (!content.conflictMinutes.empty()) {
        items.push_back({LegendKey::Conflict, termText(terms::kConflictMinute), {}, {}});
    }
    const double em = fm.height();
    const double rowHeight = 1.3 * em;
    const QSizeF swatch(2 * em, 0.8 * em);
    double x = 0, y = 0;
    for (LegendItem& item : items) {
        const double textWidth = fm.horizontalAdvance(item.text) + 2;
        const double itemWidth = swatch.width() + 0.4 * em + textWidth;
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += rowHeight;
        }
        item.swatch = QRectF(QPointF(x, y + (rowHeight - swatch.height()) / 2), swatch);
        item.label = QRectF(x + swatch.width() + 0.4 * em, y, textWidth, rowHeight);
        x += itemWidth + 1.5 * em;
    }
    return items;
}

}  // namespace

QPointF ChartFrame::at(double minute, double degrees) const {
    const double x = plot.left() + (minute - time.min) / (time.max - time.min) * plot.width();
    const double y = plot.bottom() - (degrees - temperature.min) /
                                         (temperature.max - temperature.min) * plot.height();
    return {x, y};
}

namespace {

// The plot within area, px being a screen pixel's size on the medium.
QRectF plotArea(const QRectF& area, const QFont& font, double px) {
    const QFontMetricsF fm(font);
    QFont bold = font;
    bold.setBold(true);
    const double top = 0.8 * fm.height();
    const double bottom = 2 * fm.height() + (kTickLength + 6) * px;
    const double left = (2 + 6 + kTickLength + 4) * px + fm.height() +
                        fm.horizontalAdvance(QStringLiteral("-000,0"));
    const double right =
        QFontMetricsF(bold).horizontalAdvance(QStringLiteral("00.00.0000")) / 2 + 4 * px;
    return QRectF(area.left() + left, area.top() + top, std::max(1.0, area.width() - left - right),
                  std::max(1.0, area.height() - top - bottom));
}

ChartFrame frameFor(const QRectF& area, const QFont& font, const ChartContent& content,
                    WallMinute from, WallMinute to, double px) {
    ChartFrame frame;
    frame.plot = plotArea(area, font, px);
    const QFontMetricsF fm(font);
    const int timeTicks =
        std::max(2, static_cast<int>(frame.plot.width() / (kTimeTickEms * fm.height())) + 1);
    // The axis keeps the period asked for, whatever room the ticks wanted; a
    // single minute gets the room timeAxis gives a moment, so its sample
    // stands in the middle.
    frame.time =
        timeAxis(static_cast<double>(from), static_cast<double>(std::max(from, to)), timeTicks);
    if (to > from) {
        frame.time.min = static_cast<double>(from);
        frame.time.max = static_cast<double>(to);
    }
    const int columns = std::max(1, static_cast<int>(std::ceil(frame.plot.width())));
    const std::span<const ArchivedSample> samples(content.samples);
    const std::vector<ColumnSpan> spans =
        reduceToColumns(samples, frame.time.min, frame.time.max, columns);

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
    const int temperatureTicks =
        std::max(2, static_cast<int>(frame.plot.height() / (kTemperatureTickEms * fm.height())));
    frame.temperature = temperatureAxis(tenthsToTemperature(low.value_or(kEmptyLowTenths)),
                                        tenthsToTemperature(high.value_or(kEmptyHighTenths)),
                                        temperatureTicks, content.decimalSeparator);
    return frame;
}

}  // namespace

QRectF temperatureChartPlotArea(const QRectF& area, const QFont& font) {
    return plotArea(area, font, 1);
}

double minuteAtX(const QRectF& plot, WallMinute from, WallMinute to, double x) {
    return static_cast<double>(from) +
           (x - plot.left()) / plot.width() * static_cast<double>(to - from);
}

ChartFrame temperatureChartFrame(const QRectF& area, const QFont& font, const ChartContent& content,
                                 WallMinute from, WallMinute to) {
    return frameFor(area, font, content, from, to, 1);
}

void drawTemperatureChart(QPainter& p, const QRectF& area, const ChartContent& content,
                          WallMinute from, WallMinute to, ChartMedium medium) {
    const double px = lookFor(medium, p).px;
    drawTemperatureChart(p, area, frameFor(area, p.font(), content, from, to, px), content, medium);
}

void drawTemperatureChart(QPainter& p, const QRectF& area, const ChartFrame& frame,
                          const ChartContent& content, ChartMedium medium,
                          const ChartExtras& extras) {
    const Look look = lookFor(medium, p);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    const Frame f(frame);
    // The minutes whose gaps, excursions and conflicts may show.
    const auto from = static_cast<WallMinute>(std::floor(f.from));
    const auto to = static_cast<WallMinute>(std::ceil(f.to));
    const int columns = std::max(1, static_cast<int>(std::ceil(f.plot.width())));
    const std::span<const ArchivedSample> samples(content.samples);
    const std::vector<ColumnSpan> spans = reduceToColumns(samples, f.from, f.to, columns);
    const QFontMetricsF fm(p.font());

    if (!extras.title.empty()) {
        const QFont font = p.font();
        QFont bold = font;
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(look.text);
        p.drawText(QRectF(area.left(), area.top(), area.width(), 1.8 * fm.height()),
                   Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(extras.title));
        p.setFont(font);
    }
    drawAxes(p, area, f, frame.time, frame.temperature, look);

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
              look.gap, look.gapHatch, look);
    }
    for (const Excursion& excursion : content.excursions) {
        if (excursion.end < from || excursion.start > to) continue;
        shade(p, f, static_cast<double>(excursion.start), static_cast<double>(excursion.end),
              excursion.above ? look.above : look.below,
              excursion.above ? look.aboveHatch : look.belowHatch, look);
    }
    p.setPen(look.limit);
    for (const auto& limit : {limits.lowerTenths, limits.upperTenths}) {
        if (!limit) continue;
        const double y = f.y(tenthsToDegrees(*limit));
        p.drawLine(QPointF(f.plot.left(), y), QPointF(f.plot.right(), y));
    }
    if (look.limitNames) drawLimitNames(p, f, limits, content.decimalSeparator, look);

    if (extras.marks) {
        const double y = f.y(extras.marks->meanDegrees);
        p.setPen(look.mean);
        p.drawLine(QPointF(f.x(extras.marks->meanFrom), y), QPointF(f.x(extras.marks->meanTo), y));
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
            // A sample alone (one in the period, or between two gaps): a dot
            // wider than the line, which a point of the pen's width is not
            // on every device.
            const double radius = 2 * look.curve.widthF();
            p.save();
            p.setPen(Qt::NoPen);
            p.setBrush(look.curve.color());
            p.drawEllipse(run.front(), radius, radius);
            p.restore();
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
    const double mark = std::max(look.conflictMinimum * look.px, fm.height() * look.conflictLines);
    p.setPen(QPen(look.conflict, look.conflictPen * look.px, Qt::SolidLine, Qt::RoundCap));
    double lastX = -1e9;
    for (auto it = firstConflict; it != content.conflictMinutes.end() && *it <= to; ++it) {
        const double x = f.x(static_cast<double>(*it));
        if (x - lastX < 1) continue;  // one mark per pixel is enough
        lastX = x;
        const double y = f.plot.bottom() - 2 * look.px;
        p.drawLine(QPointF(x - mark / 2, y - mark), QPointF(x + mark / 2, y));
        p.drawLine(QPointF(x - mark / 2, y), QPointF(x + mark / 2, y - mark));
    }
    p.setClipping(false);
    if (extras.marks) drawMarks(p, f, *extras.marks, look);
    p.restore();
}

void drawPointedSample(QPainter& p, const ChartFrame& frame, double minute,
                       std::optional<double> degrees, ChartMedium medium) {
    const Look look = lookFor(medium, p);
    const Frame f(frame);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double x = f.x(minute);
    p.setPen(QPen(look.axis, 1, Qt::DotLine));
    p.drawLine(QPointF(x, f.plot.top()), QPointF(x, f.plot.bottom()));
    if (degrees) {
        p.setPen(QPen(look.curve.color(), 2));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, f.y(*degrees)), 4.5, 4.5);
    }
    p.restore();
}

double chartLegendHeight(const QFontMetricsF& fm, double width, const ChartContent& content) {
    const std::vector<LegendItem> items = legendLayout(fm, width, content);
    return items.empty() ? 0 : items.back().label.bottom();
}

void drawChartLegend(QPainter& p, const QRectF& area, const ChartContent& content,
                     ChartMedium medium) {
    const Look look = lookFor(medium, p);
    const QFontMetricsF fm(p.font());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (LegendItem item : legendLayout(fm, area.width(), content)) {
        item.swatch.translate(area.topLeft());
        item.label.translate(area.topLeft());
        const QRectF& box = item.swatch;
        p.fillRect(box, Qt::white);
        const auto fill = [&](const QBrush& brush, const std::optional<Hatch>& hatch) {
            if (hatch) {
                drawHatch(p, box, *hatch, look.px / kMmPerScreenPixel);
            } else {
                p.fillRect(box, brush);
            }
        };
        switch (item.key) {
            case LegendKey::Above:
                fill(look.above, look.aboveHatch);
                break;
            case LegendKey::Below:
                fill(look.below, look.belowHatch);
                break;
            case LegendKey::Gap:
                fill(look.gap, look.gapHatch);
                break;
            case LegendKey::Conflict: {
                const double mark = std::max(3.0 * look.px, fm.height() / 3);
                const QPointF c = box.center();
                p.setPen(QPen(look.conflict, 1.5 * look.px));
                p.drawLine(c + QPointF(-mark / 2, -mark / 2), c + QPointF(mark / 2, mark / 2));
                p.drawLine(c + QPointF(-mark / 2, mark / 2), c + QPointF(mark / 2, -mark / 2));
                break;
            }
        }
        if (item.key != LegendKey::Conflict) {
            p.setPen(QPen(look.axis, look.px));
            p.setBrush(Qt::NoBrush);
            p.drawRect(box);
        }
        p.setPen(look.text);
        p.drawText(item.label, Qt::AlignLeft | Qt::AlignVCenter, item.text);
    }
    p.restore();
}

}  // namespace kalorvis
