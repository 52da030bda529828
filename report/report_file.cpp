// Placeholder until report files are built.
#include "report/report_file.h"

namespace kalorvis {
const std::size_t kPaneCapacity = 0;
void saveReportFile(const std::string&, std::string_view) {}
std::string openReportFile(const std::string&, std::size_t) { return {}; }
}  // namespace kalorvis
