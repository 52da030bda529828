#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/report_reader.h"
#include "report/statistics.h"

namespace kalorvis {

// A place on an axis and the text written there. A text of two lines has
// them separated by "\n".
struct ChartTick {
    double value = 0;
    std::string text;
};

// One axis: its range and its ticks, in the range's order.
struct ChartAxis {
    double min = 0;
    double max = 1;
    std::vector<ChartTick> ticks;
};

// A log ready to be drawn. The time axis counts minutes of the recorder's
// wall clock since 1 January 1970, 0:00; temperatures are in degrees.
struct LogChart {
    std::vector<DatedSample> samples;
    std::vector<double> minutes;  // where each sample sits on the time axis
    std::vector<double> degrees;  // each sample's temperature
    SampleFigures figures;        // the highest, the lowest and the mean
    std::string highestName;      // "Maksymalna: 24,3 °C"
    std::string lowestName;       // "Minimalna: 17,9 °C"
    std::string meanName;         // "Średnia: 21,2 °C"
};

// The chart of samples, which must not be empty. Numbers in the names are
// written with decimalSeparator.
LogChart makeLogChart(std::vector<DatedSample> samples, std::string_view decimalSeparator);

// The index of the sample nearest to minute on the time axis (the earlier
// one of two equally near); samples must not be empty.
std::size_t nearestSample(const LogChart& chart, double minute);

// What pointing at a sample tells: "9 marca 2026, 9:40: 21,5 °C".
std::string sampleDescription(const DatedSample& sample, std::string_view decimalSeparator);

// The time axis from first to last (minutes): ticks on whole steps of the day
// (10 minutes up to a day), at most maxTicks of them, each written "9:00";
// where the date differs from the tick before (and on the first tick) a second
// line gives it, "10.03.2026". A single moment gets half an hour either side.
ChartAxis timeAxis(double first, double last, int maxTicks);

// The temperature axis around lowest..highest (ten-thousandths): a round
// range with some room above and below, ticks on a round step (0.1, 0.2, 0.5,
// 1, 2, 5 ... degrees), at most maxTicks of them, written in the text form
// with decimalSeparator.
ChartAxis temperatureAxis(TempValue lowest, TempValue highest, int maxTicks,
                          std::string_view decimalSeparator);

// "9 marca 2026, 9:40", as a pointed sample is described.
std::string sampleTimeText(const SampleTime& time);

}  // namespace kalorvis
