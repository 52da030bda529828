// Placeholder until the report renderer is built.
#include "report/report_renderer.h"

namespace kalorvis {
const std::vector<std::string> MonthNames;
std::vector<std::string> RenderLogReport(DeviceState&, const LocalDateTime&, const LocaleInfo&) {
    return {};
}
}  // namespace kalorvis
