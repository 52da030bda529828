/*
 * Formats a moment for display and reduces a path to its last component.
 */
#include "model/terms.h"

#include <cstdio>

namespace kalorvis {

std::string listTimeText(const SampleTime& time) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %d:%02d", time.day, time.month, time.year,
                  time.hour, time.minute);
    return buffer;
}

std::string importedFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    // Without a slash the whole path is the name; a trailing slash gives an empty one.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace kalorvis
