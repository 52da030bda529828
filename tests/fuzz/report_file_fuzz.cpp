// Fuzzes reading a report file into the pane and writing the pane back, with
// the same conversions the open and save buttons use: any bytes open without
// harm, and a file that holds no zero byte and only CR LF line breaks comes
// back byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/cp1250.h"
#include "report/line_breaks.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kalorvis;

// What opening a file shows in the pane (UTF-8 text, CR LF breaks).
std::string paneTextOf(std::string_view fileBytes) {
    return cp1250ToUtf8(normaliseLineBreaks(untilZeroByte(fileBytes)));
}

bool onlyCrLfBreaks(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) return false;
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    }
    return true;
}

bool isValidUtf8WithoutStrays(std::string_view text) {
    // The pane text must be well-formed so that a widget shows it unchanged.
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);

    // Opening: the pane shows the text before the first zero byte, with every
    // line break made CR LF.
    const std::string pane = paneTextOf(file);
    FUZZ_CHECK(isValidUtf8WithoutStrays(pane));
    const std::string_view shown = untilZeroByte(file);
    FUZZ_CHECK(shown.size() <= file.size());
    FUZZ_CHECK(shown.find('\0') == std::string_view::npos);
    const std::string normalised = normaliseLineBreaks(shown);
    FUZZ_CHECK(onlyCrLfBreaks(normalised));
    FUZZ_CHECK(normaliseLineBreaks(normalised) == normalised);

    // Saving the pane writes back the normalised bytes, whatever they were.
    const std::string saved = utf8ToCp1250(pane);
    FUZZ_CHECK(saved == normalised);
    if (file.find('\0') == std::string_view::npos && onlyCrLfBreaks(file)) {
        FUZZ_CHECK(saved == file);
    }
    // Opening the saved file again changes nothing.
    FUZZ_CHECK(paneTextOf(saved) == pane);

    // The same bytes typed into the pane as (possibly malformed) UTF-8 save
    // as one byte per character or "?", and that file round-trips.
    const std::string typed = utf8ToCp1250(file);
    FUZZ_CHECK(typed.size() <= file.size());
    const std::string typedBack = cp1250ToUtf8(typed);
    FUZZ_CHECK(utf8ToCp1250(typedBack) == typed);
    return 0;
}
