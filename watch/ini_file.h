#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalorvis {

// A settings file in Qt's INI format, as QSettings writes and reads it,
// edited line by line: setting or removing a key leaves every other line
// (other groups, other keys, comments, blank lines) exactly as it was.
// Keys without a group live in [General]. Values are UTF-8.
class IniFile {
  public:
    static IniFile parse(std::string_view text);

    // The key's value, unescaped; none when the group or the key is absent.
    // Where a key is written twice the last one counts, as for QSettings.
    std::optional<std::string> value(std::string_view group, std::string_view key) const;
    // Sets the key (the first line that holds it; later duplicates go),
    // adding the group at the end when the file has none.
    void set(std::string_view group, std::string_view key, std::string_view value);
    void remove(std::string_view group, std::string_view key);

    std::string text() const;

  private:
    struct Line {
        std::string text;   // as in the file, without its line break
        std::string group;  // the group it belongs to (unescaped name)
        std::string key;    // empty unless it is a key's line
        bool header = false;
    };
    std::vector<Line> lines_;
};

// A value written as QSettings writes a string: quoted where it holds
// ",", ";", "=", a quote or a backslash or begins or ends with a space;
// quotes, backslashes and control characters escaped; "@" at the start
// doubled.
std::string iniEscapedValue(std::string_view value);
// The text after "=" read as QSettings reads a string.
std::string iniUnescapedValue(std::string_view text);

// Settings files are small; anything larger is not one of ours.
inline constexpr std::size_t kIniFileLimitBytes = 1024 * 1024;

// One value of the INI file at path (none when the file, the group or the
// key is missing, or the file cannot be read): e.g. iniValue(path,
// "General", "port") for the port the picker remembers.
std::optional<std::string> iniValue(const std::string& path, std::string_view group,
                                    std::string_view key);

}  // namespace kalorvis
