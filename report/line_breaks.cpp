#include "report/line_breaks.h"

namespace kalorvis {

std::string_view untilZeroByte(std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    return zero == std::string_view::npos ? bytes : bytes.substr(0, zero);
}

std::string normaliseLineBreaks(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 16);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Copy the run up to the next break in one piece; reports are mostly
        // plain text with few breaks.
        const std::size_t brk = bytes.find_first_of("\r\n", pos);
        if (brk == std::string_view::npos) {
            out.append(bytes.substr(pos));
            break;
        }
        out.append(bytes.substr(pos, brk - pos));
        out.append("\r\n");
        const bool crLf = bytes[brk] == '\r' && brk + 1 < bytes.size() && bytes[brk + 1] == '\n';
        pos = brk + (crLf ? 2 : 1);
    }
    return out;
}

}  // namespace kalorvis
