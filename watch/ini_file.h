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

    // The same for a text a person writes by hand (a command, a name, a
    // folder): read and written with iniVerbatimValue / iniVerbatimText.
    std::optional<std::string> verbatim(std::string_view group, std::string_view key) const;
    void setVerbatim(std::string_view group, std::string_view key, std::string_view value);

    // Every group the file holds, each once, in the order they first appear
    // ([General] only where it has a line of its own).
    std::vector<std::string> groups() const;
    // Takes the group out: its headers, keys and the comments and blank
    // lines written under it, and the blank lines before it.
    void removeGroup(std::string_view group);
    // Gives the group another name, its lines where they stand.
    void renameGroup(std::string_view from, std::string_view to);

    std::string text() const;

  private:
    struct Line {
        std::string text;   // as in the file, without its line break
        std::string group;  // the group it belongs to (unescaped name)
        std::string key;    // empty unless it is a key's line
        bool header = false;
    };
    void setLine(std::string_view group, std::string_view key, const std::string& written);
    std::vector<Line> lines_;
};

// A value written as QSettings writes a string: quoted where it holds
// ",", ";", "=", a quote or a backslash or begins or ends with a space;
// quotes, backslashes and control characters escaped; "@" at the start
// doubled.
std::string iniEscapedValue(std::string_view value);
// The text after "=" read as QSettings reads a string.
std::string iniUnescapedValue(std::string_view text);

// A text value as a person writes it into the file by hand: everything
// after "=" exactly as it stands, only the blanks at either end dropped.
// Quotes, backslashes (a "\n" stays a backslash and an "n") and ";" belong
// to the value. The one exception is the escaped form the program wrote
// before (iniEscapedValue): one double-quoted string, every quote inside
// escaped, whose text holds a character that form was quoted for (",", ";",
// "=", a quote, a backslash, a control character, a blank at either end);
// it reads unescaped, so files written earlier keep their values.
std::string iniVerbatimValue(std::string_view text);
// What setVerbatim writes: the value itself wherever iniVerbatimValue reads
// it back unchanged and it fits on one line; otherwise the escaped form.
std::string iniVerbatimText(std::string_view value);

// Settings files are small; anything larger is not one of ours.
inline constexpr std::size_t kIniFileLimitBytes = 1024 * 1024;

// One value of the INI file at path (none when the file, the group or the
// key is missing, or the file cannot be read): e.g. iniValue(path,
// "General", "port") for the port the picker remembers.
std::optional<std::string> iniValue(const std::string& path, std::string_view group,
                                    std::string_view key);

}  // namespace kalorvis
