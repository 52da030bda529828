/*
 * Keeps a settings file as a list of lines, each tagged with its group and key, so that lookups
 * and edits go by the tags while untouched lines keep their text. parse() sets the tags, setLine()
 * and the remove and rename methods change the list, and text() joins it again. Values stay in
 * their written form inside the line and are decoded only when asked for. Two pairs of functions
 * do that coding: iniEscapedValue with iniUnescapedValue, and iniVerbatimText with
 * iniVerbatimValue, which falls back on the first pair for values it could not read back
 * otherwise.
 */
#include "watch/ini_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "report/bounded_file_reader.h"

namespace kalorvis {

namespace {

constexpr std::string_view kRootGroup = "General";
// The carriage return counts as a blank, so a line ending in CR LF gives the same key and value as
// one ending in LF.
constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// c must have passed isHexDigit: anything that is not 0-9 or a-f is taken for A-F.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Surrogates and numbers above 0x10FFFF have no UTF-8 form and become U+FFFD. 0xE9 takes two
// bytes: 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// A group's or a key's name as QSettings escapes it: "%XX" for a byte,
// "%UXXXX" for a character, "\" for "/".
std::string unescapedName(std::string_view name) {
    // A "%" without enough hex digits after it is no escape and stays as it is. "%20" gives a
    // space, and "%E9" goes through appendUtf8 as a character, so it becomes two bytes.
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '\\') {
            out += '/';
        } else if (c == '%' && i + 5 < name.size() && name[i + 1] == 'U' &&
                   std::all_of(name.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                               name.begin() + static_cast<std::ptrdiff_t>(i) + 6, isHexDigit)) {
            std::uint32_t cp = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) cp = cp * 16 + hexValue(name[k]);
            appendUtf8(out, cp);
            // The loop's own ++i steps over the sixth character of "%UXXXX".
            i += 5;
        } else if (c == '%' && i + 2 < name.size() && isHexDigit(name[i + 1]) &&
                   isHexDigit(name[i + 2])) {
            appendUtf8(out, static_cast<std::uint32_t>(hexValue(name[i + 1]) * 16 +
                                                       hexValue(name[i + 2])));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Whether iniEscapedValue would quote value, or escape a control character in it.
bool escapedFormNeeded(std::string_view value) {
    if (value.find_first_of(",;=\"\\") != std::string_view::npos) return true;
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ' || value.front() == '\t' ||
                           value.back() == '\t'))
        return true;
    return std::any_of(value.begin(), value.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// One double-quoted string with every quote inside it escaped.
bool oneQuotedString(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return false;
    const std::size_t closing = text.size() - 1;
    // A bare quote inside means several quoted parts, as in "a" "b", which is text written by hand
    // and not one escaped value.
    for (std::size_t i = 1; i < closing; ++i) {
        if (text[i] == '"') return false;
        // The escaped character; the closing quote may not be one.
        if (text[i] == '\\' && ++i == closing) return false;
    }
    return true;
}

}  // namespace

std::string iniVerbatimValue(std::string_view text) {
    const std::string_view bare = trimmed(text);
    if (oneQuotedString(bare)) {
        std::string value = iniUnescapedValue(bare);
        // "a;b" in quotes reads as a;b, because the semicolon explains the quotes. "abc" in quotes
        // holds nothing that needed them, so the quotes belong to the value and stay.
        if (escapedFormNeeded(value)) return value;
    }
    return std::string(bare);
}

std::string iniVerbatimText(std::string_view value) {
    // The value is read back as a trial, which catches blanks at the ends and text that looks like
    // the escaped form. Line breaks are checked apart, since one in the middle passes the trial
    // but would split the line in the file.
    if (iniVerbatimValue(value) == value && std::none_of(value.begin(), value.end(), [](char c) {
            return c == '\n' || c == '\r' || c == '\0';
        }))
        return std::string(value);
    std::string escaped = iniEscapedValue(value);
    // iniVerbatimValue unescapes only a quoted string. A line break between a and b comes back as
    // a\nb without quotes, and would then be read as a backslash and an n.
    if (escaped.empty() || escaped.front() != '"') escaped = "\"" + escaped + "\"";
    return escaped;
}

std::string iniEscapedValue(std::string_view value) {
    // Unquoted, a ";" would start a comment when the value is read.
    bool needsQuotes = value.find_first_of(",;=\"\\") != std::string_view::npos;
    // A tab at either end needs no quotes here: it goes out as \t, and the reader keeps escaped
    // characters.
    if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) needsQuotes = true;

    std::string out;
    // A leading "@" marks Qt's own types; a string's own "@" is doubled.
    if (!value.empty() && value.front() == '@') out += '@';
    bool escapeNextIfHexDigit = false;  // "\x1" followed by "a" would read as "\x1a"
    for (const char c : value) {
        if (escapeNextIfHexDigit && isHexDigit(c)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%X", static_cast<unsigned char>(c));
            out += hex;
            // The flag stays set, because the escape just written ends in hex digits too: byte 1
            // followed by "ab" becomes \x1\x61\x62.
            continue;
        }
        escapeNextIfHexDigit = false;
        switch (c) {
            case '\0':
                out += "\\0";
                // The reader takes further octal digits after \0, so a "1" that follows is written
                // as \x31.
                escapeNextIfHexDigit = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be
                // negative and count as control characters.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "\\x%X", static_cast<unsigned char>(c));
                    out += hex;
                    escapeNextIfHexDigit = true;
                } else {
                    out += c;  // UTF-8 bytes as they are
                }
        }
    }
    return needsQuotes ? "\"" + out + "\"" : out;
}

std::string iniUnescapedValue(std::string_view text) {
    std::string out;
    // keep is the length of out that must survive. In abc  ;note the two blanks are added to out
    // but keep stays at 3, so the value is abc.
    std::size_t keep = 0;  // blanks outside quotes at the end are dropped
    bool quoted = false;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
            quoted = !quoted;
            // Blanks before an opening quote and inside the quotes are part of the value; only
            // those after the last kept character go.
            keep = out.size();
        } else if (c == '\\') {
            // A lone backslash at the end is dropped.
            if (i >= text.size()) break;
            const char e = text[i++];
            switch (e) {
                case 'a':
                    out += '\a';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case 'x': {
                    std::uint32_t cp = 0;
                    int digits = 0;
                    // Eight hex digits fill the 32 bits of cp; a ninth is read as ordinary text.
                    while (i < text.size() && isHexDigit(text[i]) && digits < 8) {
                        cp = cp * 16 + static_cast<std::uint32_t>(hexValue(text[i++]));
                        ++digits;
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default:
                    // Octal: \101 gives 1, then 8, then 65, the letter A.
                    if (e >= '0' && e <= '7') {
                        std::uint32_t cp = static_cast<std::uint32_t>(e - '0');
                        int digits = 1;
                        while (i < text.size() && text[i] >= '0' && text[i] <= '7' && digits < 11) {
                            cp = cp * 8 + static_cast<std::uint32_t>(text[i++] - '0');
                            ++digits;
                        }
                        appendUtf8(out, cp);
                    } else {
                        out += e;  // \" \' \? \\ and anything else: the character
                    }
            }
            // An escaped blank is kept even at the end and outside quotes.
            keep = out.size();
        } else if (c == ';' && !quoted) {
            break;  // a comment to the end of the line
        } else {
            out += c;
            if (quoted || (c != ' ' && c != '\t' && c != '\r')) keep = out.size();
        }
    }
    out.resize(keep);
    // Undoes the doubling in iniEscapedValue: "@@home" is the string "@home". It must come before
    // the tests for Qt's own "@" forms.
    if (out.rfind("@@", 0) == 0) return out.substr(1);
    // The prefix is 11 characters long and the closing bracket one more: "@ByteArray(abc)" has 15,
    // which leaves 3, abc.
    if (out.rfind("@ByteArray(", 0) == 0 && out.back() == ')')
        return out.substr(11, out.size() - 12);
    // Reads as an empty string, so the key still counts as present.
    if (out == "@Invalid()") return {};
    return out;
}

IniFile IniFile::parse(std::string_view text) {
    IniFile file;
    // Keys above the first header belong to [General].
    std::string group(kRootGroup);
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        // The last line may lack its line break.
        if (end == std::string_view::npos) end = text.size();
        Line line;
        line.text = std::string(text.substr(start, end - start));
        const std::string_view bare = trimmed(line.text);
        // A "[" without a "]" is no header; such a line is a key if it holds "=", otherwise it is
        // only kept.
        if (!bare.empty() && bare.front() == '[' && bare.find(']') != std::string_view::npos) {
            group = unescapedName(bare.substr(1, bare.find(']') - 1));
            line.header = true;
        } else if (!bare.empty() && bare.front() != ';' && bare.front() != '#') {
            const auto equals = bare.find('=');
            if (equals != std::string_view::npos)
                line.key = unescapedName(trimmed(bare.substr(0, equals)));
        }
        // Comments and blank lines get the group as well, which is how removeGroup finds them.
        line.group = group;
        file.lines_.push_back(std::move(line));
        start = end + 1;
    }
    return file;
}

std::optional<std::string> IniFile::value(std::string_view group, std::string_view key) const {
    // Searched from the end, so the last of several duplicates is found first.
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->group == group && it->key == key) {
            const std::string_view bare = trimmed(it->text);
            // The first "=" is the one parse() split the key at; any later one belongs to the
            // value.
            return iniUnescapedValue(bare.substr(bare.find('=') + 1));
        }
    }
    return std::nullopt;
}

std::optional<std::string> IniFile::verbatim(std::string_view group, std::string_view key) const {
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it) {
        if (it->group == group && it->key == key) {
            const std::string_view bare = trimmed(it->text);
            // Taken to the end of the line, so a ";" here starts no comment.
            return iniVerbatimValue(bare.substr(bare.find('=') + 1));
        }
    }
    return std::nullopt;
}

void IniFile::set(std::string_view group, std::string_view key, std::string_view value) {
    setLine(group, key, iniEscapedValue(value));
}

void IniFile::setVerbatim(std::string_view group, std::string_view key, std::string_view value) {
    setLine(group, key, iniVerbatimText(value));
}

void IniFile::setLine(std::string_view group, std::string_view key, const std::string& written) {
    std::string text = std::string(key) + "=" + written;
    auto holds = [&](const Line& l) { return l.group == group && l.key == key; };
    auto first = std::find_if(lines_.begin(), lines_.end(), holds);
    if (first != lines_.end()) {
        first->text = std::move(text);
        // value() reads the last duplicate, so one left behind would hide the new value.
        lines_.erase(std::remove_if(first + 1, lines_.end(), holds), lines_.end());
        return;
    }
    Line line{std::move(text), std::string(group), std::string(key), false};
    // After the last key or header of the group's last section.
    for (auto i = lines_.size(); i-- > 0;) {
        // A comment alone does not show that the group has a section: those above the first header
        // are tagged General even where there is no such key. Inserting right after the last key
        // leaves the section's closing blank lines behind the new one.
        if (lines_[i].group == group && (lines_[i].header || !lines_[i].key.empty())) {
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(line));
            return;
        }
    }
    // The group is new: a blank line sets it apart, unless the file is empty or already ends in
    // one.
    if (!lines_.empty() && !trimmed(lines_.back().text).empty())
        lines_.push_back(Line{"", lines_.back().group, "", false});
    lines_.push_back(Line{"[" + std::string(group) + "]", std::string(group), "", true});
    lines_.push_back(std::move(line));
}

// Takes every duplicate, since an earlier one would otherwise become the value. key must not be
// empty: headers, comments and blank lines have an empty key and would match.
void IniFile::remove(std::string_view group, std::string_view key) {
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const Line& l) { return l.group == group && l.key == key; }),
                 lines_.end());
}

std::vector<std::string> IniFile::groups() const {
    std::vector<std::string> found;
    for (const Line& line : lines_) {
        // Comments and blank lines name no group; a header without keys does.
        if (!line.header && line.key.empty()) continue;
        if (std::find(found.begin(), found.end(), line.group) == found.end())
            found.push_back(line.group);
    }
    return found;
}

void IniFile::removeGroup(std::string_view group) {
    // The blank lines that set its first header apart go with it.
    const auto header = std::find_if(lines_.begin(), lines_.end(),
                                     [&](const Line& l) { return l.header && l.group == group; });
    // These blank lines are tagged with the group before, so the pass by group name below would
    // miss them.
    auto blank = header;
    while (blank != lines_.begin() && trimmed((blank - 1)->text).empty() &&
           (blank - 1)->key.empty() && !(blank - 1)->header)
        --blank;
    if (header != lines_.end()) lines_.erase(blank, header);
    // Takes the header itself, further sections of the same name and keys that stand without a
    // header.
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const Line& l) { return l.group == group; }),
                 lines_.end());
}

// If the file already has a group called to, both sections stay where they are under one name, and
// for a key in both value() takes the later line.
void IniFile::renameGroup(std::string_view from, std::string_view to) {
    if (from == to) return;
    for (Line& line : lines_) {
        if (line.group != from) continue;
        line.group = std::string(to);
        if (line.header) line.text = "[" + std::string(to) + "]";
    }
}

std::string IniFile::text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.text;
        // A last line that had no line break gains one.
        out += '\n';
    }
    return out;
}

std::optional<std::string> iniValue(const std::string& path, std::string_view group,
                                    std::string_view key) {
    const BoundedRead read = readFileBounded(path, kIniFileLimitBytes);
    // A file over the size limit gives none, like one that cannot be read.
    if (read.status != BoundedRead::Status::Ok) return std::nullopt;
    return IniFile::parse(read.bytes).value(group, key);
}

}  // namespace kalorvis
