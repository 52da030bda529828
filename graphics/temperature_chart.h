#pragma once

#include <QRectF>
#include <optional>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive_types.h"
#include "model/wall_time.h"
#include "watch/excursions.h"
#include "watch/limits.h"

class QFont;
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

// Draws the period from..to of content into area: axes, curve (a min/max
// band per pixel column where there are more samples than columns, so no
// peak is hidden), breaks, band, shading and marks. Costs O(columns x
// log(samples)) plus the samples in view, never more.
void drawTemperatureChart(QPainter& painter, const QRectF& area, const ChartContent& content,
                          WallMinute from, WallMinute to, ChartMedium medium);

// Where drawTemperatureChart puts the curve within area when painting with
// font (the axes' texts go around it): for a pointer over the chart.
QRectF temperatureChartPlotArea(const QRectF& area, const QFont& font);

// The minute under x in a plot area showing from..to.
double minuteAtX(const QRectF& plot, WallMinute from, WallMinute to, double x);

}  // namespace kalorvis
