/*
 * Completes a chosen output name with a suffix unless it has one, leaving folders and special
 * files alone.
 */
#include "report/file_suffix.h"

#include <sys/stat.h>

namespace kalorvis {

std::string withSuffixIfNone(const std::string& path, std::string_view suffix) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last path component counts, and its dot needs text on both sides: "a.b/log", ".log"
    // and "log." have no suffix.
    const bool hasSuffix = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
    if (hasSuffix) return path;
    const bool endsInDot = name.size() > 1 && name.back() == '.';
    return path + (endsInDot ? "" : ".") + std::string(suffix);
}

std::string outputFileName(const std::string& path, std::string_view suffix) {
    if (path.empty() || path.back() == '/') return path;
    struct stat info {};
    // A failed stat, as for a new file, still lets the suffix be added.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return path;
    return withSuffixIfNone(path, suffix);
}

}  // namespace kalorvis
