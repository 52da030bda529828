/*
 * Cuts text at its first zero byte, as a view into the caller's bytes, and rewrites line breaks
 * into a new string in one pass.
 */
#include "report/line_breaks.h"

namespace kalorvis {

std::string_view untilZeroByte(std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::string normaliseLineBreaks(std::string_view bytes) {
    std::string out;
    // A guess of one extra byte per 16; with more lone breaks the string simply grows.
    out.reserve(bytes.size() + bytes.size() / 16);
    const std::size_t size = bytes.size();
    std::size_t runStart = 0;
    std::size_t pos = 0;
    while (pos < size) {
        const char c = bytes[pos];
        if (c != '\r' && c != '\n') {
            ++pos;
            continue;
        }
        // Copy the text since the last break in one piece, then the break.
        out.append(bytes.data() + runStart, pos - runStart);
        out.append("\r\n", 2);
        // The bound check lets a CR as the last byte count as a lone break.
        const bool crLf = c == '\r' && pos + 1 < size && bytes[pos + 1] == '\n';
        pos += crLf ? 2 : 1;
        runStart = pos;
    }
    out.append(bytes.data() + runStart, size - runStart);
    return out;
}

}  // namespace kalorvis
