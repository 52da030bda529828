#pragma once

#include <QPointF>
#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive_types.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "watch/excursions.h"
#include "watch/limits.h"

class QFont;
class QFontMetricsF;
class QPainter;

namespace kalorvis {

// What a temperature chart shows: samples over the recorder's wall clock,
// with breaks at the gaps, the limits as a band, excursions shaded and
// conflicts marked. The same drawing serves the screen (the pane's chart,
// the archive window) and print (the inspector's report).
struct ChartContent {
    std::vector<ArchivedSample> samples;  // time order, one per minute
    std::vector<Gap> gaps;
    std::vector<WallMinute> conflictMinutes;
    std::vector<Excursion> excursions;
    Limits limits;
    std::string decimalSeparator = ",";
};

enum class ChartMedium { Screen, Print };

// Where a chart lies within its area: the plot and the axes along it.
struct ChartFrame {
    QRectF plot;
    ChartAxis time;         // minutes: min at the plot's left, max at its right
    ChartAxis temperature;  // degrees: min at its bottom, max at its top
    QPointF at(double minute, double degrees) const;
};

// What the chart of one log adds: its period as a title above the plot, the
// highest and the lowest sample marked (a triangle each) and the mean drawn
// across the log, each named beside its mark.
struct ChartMarks {
    double highestMinute = 0;
    double highestDegrees = 0;
    std::string highestName;  // "Maksymalna: 24,3 °C"
    double lowestMinute = 0;
    double lowestDegrees = 0;
    std::string lowestName;
    double meanDegrees = 0;
    double meanFrom = 0;  // minutes: where the mean's line starts and ends
    double meanTo = 0;
    std::string meanName;
    double size = 11;  // of a triangle, in the painter's units
};
struct ChartExtras {
    std::string title;
    std::optional<ChartMarks> marks;
};

// Draws the period from..to of content into area: axes, curve (a min/max
// band per pixel column where there are more samples than columns, so no
// peak is hidden), breaks, band, shading and marks. Costs O(columns x
// log(samples)) plus the samples in view, never more.
void drawTemperatureChart(QPainter& painter, const QRectF& area, const ChartContent& content,
                          WallMinute from, WallMinute to, ChartMedium medium);

// The frame drawTemperatureChart uses for that period in area with the
// painter's font: the temperature range of the samples in view and the limits.
ChartFrame temperatureChartFrame(const QRectF& area, const QFont& font, const ChartContent& content,
                                 WallMinute from, WallMinute to);

// The same drawing in a frame of the caller's (the pane's chart lays out its
// own), with a title and marks. The time axis's min and max are the period.
void drawTemperatureChart(QPainter& painter, const QRectF& area, const ChartFrame& frame,
                          const ChartContent& content, ChartMedium medium,
                          const ChartExtras& extras = {});

// The key to a chart's marks, for beneath a printed one: what the hatching
// of excursions above and below the limits and of gaps means, and the
// crosses of conflicts, each where the content can show it. Its height at
// width with the font of fm (0: nothing to explain), and its drawing into area
// with the painter's font.
double chartLegendHeight(const QFontMetricsF& fm, double width, const ChartContent& content);
void drawChartLegend(QPainter& painter, const QRectF& area, const ChartContent& content,
                     ChartMedium medium);

// Over a drawn chart, the pointer's place: a dotted line across the plot at
// minute and, given the sample's degrees, a ring on the curve.
void drawPointedSample(QPainter& painter, const ChartFrame& frame, double minute,
                       std::optional<double> degrees, ChartMedium medium);

// Where drawTemperatureChart puts the curve within area when painting with
// font (the axes' texts go around it): for a pointer over the chart.
QRectF temperatureChartPlotArea(const QRectF& area, const QFont& font);

// The minute under x in a plot area showing from..to.
double minuteAtX(const QRectF& plot, WallMinute from, WallMinute to, double x);

}  // namespace kalorvis
