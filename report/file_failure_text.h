#pragma once

#include <cstddef>
#include <string>

namespace kalorvis {

// What was being done to a file when it failed.
enum class FileAction { Create, Open, Write };

// Stands for "not a regular file" where no errno says it: a FIFO, a device
// or a file of /proc chosen to be opened as a report.
inline constexpr int kNotRegularFile = -1;

// The Polish second line of a file's error box: why it failed and what the
// user can do. errorCode is the system's errno (or kNotRegularFile); empty
// when there is nothing more to say than the first line does.
std::string fileFailureExplanation(FileAction action, int errorCode);

// The second line under "Text exceeds memo capacity": the pane's limit.
std::string paneCapacityExplanation(std::size_t capacityBytes);

}  // namespace kalorvis
