#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/user_error.h"

namespace kalorvis {

// A report file operation that failed; what() is the error box's first line
// ("Cannot create file %s", "Stream write error", "Cannot open file %s",
// "Text exceeds memo capacity") and explanation() a Polish second line saying
// why (empty when nothing more is known). The box shows boxMessage().
class ReportFileError : public UserError {
  public:
    using UserError::UserError;
};

// The most text the report pane takes from a file, in bytes.
extern const std::size_t kPaneCapacity;

// The pane's text is UTF-8 with lines separated by "\r\n".

// Writes bytes as the whole file at path the safe way (a complete new file or
// the old one unchanged). Throws ReportFileError: "Cannot create file %s" or
// "Stream write error".
void writeWholeFileOrThrow(const std::string& path, std::string_view bytes);

// Writes the pane's text as Windows-1250 bytes. Characters the code page
// cannot hold are written as "?". An existing file is replaced only once the
// new text has been written whole. Throws ReportFileError.
void saveReportFile(const std::string& path, std::string_view paneText);

// Reads a report file into pane text: every line break (CR LF, lone CR, lone
// LF) becomes "\r\n", a zero byte ends the text, and each byte maps to one
// character. Only a regular file is read: a FIFO, a device or a file of /proc
// is refused as "Cannot open file %s". Throws ReportFileError.
std::string openReportFile(const std::string& path, std::size_t capacity = kPaneCapacity);

}  // namespace kalorvis
