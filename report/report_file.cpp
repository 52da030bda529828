#include "report/report_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "report/atomic_file_writer.h"
#include "report/bounded_file_reader.h"
#include "report/cp1250.h"
#include "report/file_failure_text.h"
#include "report/line_breaks.h"

namespace kalorvis {

// A report of the recorder's longest log (399 rows) is about 16 KiB. 32 MiB
// is far beyond anything the program writes, yet a text pane still opens,
// scrolls and edits it without stalling; larger files are refused rather than
// read whole into memory.
const std::size_t kPaneCapacity = 32u * 1024u * 1024u;

namespace {

// The error texts name the file by its full path.
std::string fullName(const std::string& path) {
    if (path.empty()) return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

void writeWholeFileOrThrow(const std::string& path, std::string_view bytes) {
    const WriteFailure failure = writeWholeFile(path, bytes);
    const int error = errno;  // why, when it failed
    switch (failure) {
        case WriteFailure::None:
            return;
        case WriteFailure::CannotCreate:
            throw ReportFileError("Cannot create file " + fullName(path),
                                  fileFailureExplanation(FileAction::Create, error));
        case WriteFailure::ShortWrite:
            throw ReportFileError("Stream write error",
                                  fileFailureExplanation(FileAction::Write, error));
    }
}

void saveReportFile(const std::string& path, std::string_view paneText) {
    writeWholeFileOrThrow(path, utf8ToCp1250(paneText));
}

std::string openReportFile(const std::string& path, std::size_t capacity) {
    BoundedRead read = readFileBounded(path, capacity, BoundedRead::Accept::RegularFilesOnly);
    switch (read.status) {
        case BoundedRead::Status::Ok:
            break;
        case BoundedRead::Status::CannotOpen:
            throw ReportFileError("Cannot open file " + fullName(path),
                                  fileFailureExplanation(FileAction::Open, read.error));
        case BoundedRead::Status::NotRegularFile:
            throw ReportFileError("Cannot open file " + fullName(path),
                                  fileFailureExplanation(FileAction::Open, kNotRegularFile));
        case BoundedRead::Status::TooLarge:
            throw ReportFileError("Text exceeds memo capacity", paneCapacityExplanation(capacity));
    }
    // Line breaks are ASCII, so they are the same bytes before and after the
    // code-page conversion.
    return cp1250ToUtf8(normaliseLineBreaks(untilZeroByte(read.bytes)));
}

}  // namespace kalorvis
