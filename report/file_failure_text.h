#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/user_error.h"
#include "report/atomic_file_writer.h"
#include "report/bounded_file_reader.h"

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

// The one Polish description of a file the program could not write (the
// report pane's own files keep their original texts, "Cannot create file %s"
// and "Stream write error"): the message names the file and says whether it
// could not be created or not written whole, the explanation says why from
// errorCode. Used by the windows, the command line and the PDF alike.
UserError writeFailureError(const std::string& path, WriteFailure failure, int errorCode);

// writeWholeFile, throwing writeFailureError when it fails.
void writeWholeFileOrFail(const std::string& path, std::string_view bytes);

// Why a file offered for import could not be read (read.status is not Ok),
// the same in the archive window's list and on the command line: "nie można
// odczytać pliku" with the reason from errno, or "plik jest za duży na
// raport".
UserError importReadError(const BoundedRead& read);

// The second line under "Text exceeds memo capacity": the pane's limit.
std::string paneCapacityExplanation(std::size_t capacityBytes);

}  // namespace kalorvis
