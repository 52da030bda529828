#include "watch/autostart_entry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/user_error.h"
#include "report/file_failure_text.h"

namespace kalorvis {

namespace {

// An argument of Exec as the desktop entry rules want it: quoted where it
// holds a reserved character, with ", `, $ and \ escaped inside the quotes;
// a % is always doubled (field codes).
std::string execArgument(const std::string& argument) {
    bool quote = argument.empty();
    std::string inner;
    for (char c : argument) {
        if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c)) quote = true;
        if (c == '"' || c == '`' || c == '$' || c == '\\') inner += '\\';
        inner += c;
        if (c == '%') inner += '%';
    }
    // In a desktop file a backslash is itself escaped once more.
    std::string text;
    for (char c : quote ? '"' + inner + '"' : inner) {
        text += c;
        if (c == '\\') text += '\\';
    }
    return text;
}

}  // namespace

std::string autostartEntryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config && config[0] == '/') {
        folder = config;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home ? home : "") + "/.config";
    }
    return folder + "/autostart/kalorvis.desktop";
}

std::string autostartEntryText(const std::string& program) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Kalorvis\n"
           "Comment=Nadzór temperatury od zalogowania, w zasobniku\n"
           "Exec=" +
           execArgument(program) + ' ' + kTrayOption +
           "\n"
           "Icon=kalorvis\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool autostartEntryPresent(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void writeAutostartEntry(const std::string& path, const std::string& program) {
    // Each folder above the entry, as mkdir -p does; failures show when writing.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    writeWholeFileOrFail(path, autostartEntryText(program));
}

void removeAutostartEntry(const std::string& path) {
    if (std::remove(path.c_str()) == 0 || errno == ENOENT) return;
    throw UserError("Nie można usunąć pliku autostartu „" + path + "”: " + std::strerror(errno) +
                    ".");
}

}  // namespace kalorvis
