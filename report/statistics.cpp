// Placeholder until the statistics are built.
#include "report/statistics.h"

namespace kalorvis {
bool computeStatistics(DeviceState&) { return false; }
TempValue meanToTenths(TempValue mean) { return mean; }
StatisticsTexts statisticsTexts(const DeviceState&, std::string_view) { return {}; }
}  // namespace kalorvis
