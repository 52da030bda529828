#include "report/report_reader.h"

#include <array>
#include <chrono>
#include <optional>
#include <string>

#include "model/wall_time.h"
#include "report/log_start_year.h"
#include "report/report_renderer.h"

namespace kalorvis {

namespace {

constexpr std::string_view kStartTitle = "data rozpoczecia rejestracji:";
constexpr std::string_view kDegreesCelsius = "\u00B0C";
// The report's years have four digits; the dates stop at the end of year 9999.
constexpr int kLastYear = 9999;

// Month names as people write them in a date ("6 października 2024"), folded
// like the text they are compared with.
constexpr std::array<std::string_view, 12> kGenitiveMonths = {
    "stycznia", "lutego",   "marca",    "kwietnia",     "maja",      "czerwca",
    "lipca",    "sierpnia", "wrzesnia", "pazdziernika", "listopada", "grudnia",
};

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The Polish letters with diacritics, upper and lower case, as their plain
// lower-case letter.
char plainPolishLetter(char32_t codePoint) {
    switch (codePoint) {
        case U'\u0104':
        case U'\u0105':
            return 'a';  // Ą ą
        case U'\u0106':
        case U'\u0107':
            return 'c';  // Ć ć
        case U'\u0118':
        case U'\u0119':
            return 'e';  // Ę ę
        case U'\u0141':
        case U'\u0142':
            return 'l';  // Ł ł
        case U'\u0143':
        case U'\u0144':
            return 'n';  // Ń ń
        case U'\u00D3':
        case U'\u00F3':
            return 'o';  // Ó ó
        case U'\u015A':
        case U'\u015B':
            return 's';  // Ś ś
        case U'\u0179':
        case U'\u017A':  // Ź ź
        case U'\u017B':
        case U'\u017C':
            return 'z';  // Ż ż
        default:
            return '\0';
    }
}

// Lower case without diacritics, so that "PAŹDZIERNIK", "październik" and
// "pazdziernik" compare equal. Other characters are kept as they are.
std::string folded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 'A' && byte <= 'Z') {
            out += static_cast<char>(byte - 'A' + 'a');
            continue;
        }
        // Every letter above is a two-byte sequence 110xxxxx 10xxxxxx.
        if ((byte & 0xE0) == 0xC0 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            const char32_t codePoint = (char32_t(byte & 0x1F) << 6) | char32_t(next & 0x3F);
            if ((next & 0xC0) == 0x80) {
                if (const char plain = plainPolishLetter(codePoint)) {
                    out += plain;
                    ++i;
                    continue;
                }
            }
        }
        out += static_cast<char>(byte);
    }
    return out;
}

// A whole number of 1..maxDigits digits making up all of text.
std::optional<int> number(std::string_view text, std::size_t maxDigits) {
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<int> monthNumber(std::string_view word) {
    if (const auto n = number(word, 2)) return *n;
    const std::string name = folded(word);
    for (int month = 1; month <= 12; ++month) {
        if (name == folded(MonthNames[static_cast<std::size_t>(month)]) ||
            name == kGenitiveMonths[static_cast<std::size_t>(month - 1)]) {
            return month;
        }
    }
    return std::nullopt;
}

// The whitespace-separated words of text.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i])) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// "6 październik 2024", "6 października 2024" or "6 10 2024".
std::optional<SampleTime> startDate(std::string_view line) {
    const auto parts = words(line);
    if (parts.size() != 3) return std::nullopt;
    const auto day = number(parts[0], 2);
    const auto month = monthNumber(parts[1]);
    auto year = number(parts[2], 4);
    // A log started on 29 February started in a leap year, whatever year an
    // older report wrote beside it.
    if (year && day == 29 && month == 2) year = leapDayYear(*year);
    if (!day || !month || !year || !isCalendarDate(*year, *month, *day)) return std::nullopt;
    return SampleTime{*year, *month, *day, 0, 0};
}

struct Row {
    int hour = 0;
    int minute = 0;
    TempValue temperature = 0;
};

// Takes up to maxDigits digits (at least one) from the front of text.
std::optional<std::int64_t> takeDigits(std::string_view& text, std::size_t maxDigits,
                                       std::size_t* count = nullptr) {
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text.size() && isDigit(text[n])) {
        if (n == maxDigits) return std::nullopt;
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n == 0) return std::nullopt;
    text.remove_prefix(n);
    if (count) *count = n;
    return value;
}

bool takeSeparator(std::string_view& text, std::string_view localeSeparator) {
    for (std::string_view separator :
         {localeSeparator, std::string_view(","), std::string_view(".")}) {
        if (!separator.empty() && text.starts_with(separator)) {
            text.remove_prefix(separator.size());
            return true;
        }
    }
    return false;
}

bool takeSpaces(std::string_view& text) {
    std::size_t n = 0;
    while (n < text.size() && isSpace(text[n])) ++n;
    text.remove_prefix(n);
    return n > 0;
}

// "9.40                 21,5 °C": the time, then the temperature. Hours and
// minutes are written without leading zeros, a whole hour as ".00".
std::optional<Row> tableRow(std::string_view line, std::string_view separator) {
    std::string_view rest = trimmed(line);
    Row row;

    const auto hour = takeDigits(rest, 2);
    if (!hour || !rest.starts_with('.')) return std::nullopt;
    rest.remove_prefix(1);
    const auto minute = takeDigits(rest, 2);
    if (!minute || *hour > 23 || *minute > 59 || !takeSpaces(rest)) return std::nullopt;
    row.hour = static_cast<int>(*hour);
    row.minute = static_cast<int>(*minute);

    const bool negative = rest.starts_with('-');
    if (negative) rest.remove_prefix(1);
    // Five whole digits hold every value a sample word can carry (-3276.8 to
    // 3276.7) and keep sums over the largest pane exact.
    const auto whole = takeDigits(rest, 5);
    if (!whole) return std::nullopt;
    TempValue value = *whole * kTenThousandthsPerDegree;
    if (takeSeparator(rest, separator)) {
        std::size_t digits = 0;
        const auto fraction = takeDigits(rest, 4, &digits);
        if (!fraction) return std::nullopt;
        TempValue scale = kTenThousandthsPerDegree;
        for (std::size_t i = 0; i < digits; ++i) scale /= 10;
        value += *fraction * scale;
    }
    row.temperature = negative ? -value : value;

    if (!takeSpaces(rest) || rest != kDegreesCelsius) return std::nullopt;
    return row;
}

// Calls take(line) for every line of text, whatever its line breaks.
template <typename Take>
void forEachLine(std::string_view text, Take take) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        take(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
}

}  // namespace

std::vector<DatedSample> readLogReport(std::string_view paneText,
                                       std::string_view decimalSeparator) {
    std::vector<DatedSample> samples;
    // The date of the rows that follow, once a start date has been read.
    std::optional<SampleTime> date;
    std::optional<int> previousMinuteOfDay;
    bool dateLineNext = false;

    forEachLine(paneText, [&](std::string_view line) {
        if (dateLineNext) {
            dateLineNext = false;
            date = startDate(line);
            previousMinuteOfDay.reset();
            return;
        }
        if (folded(trimmed(line)) == kStartTitle) {
            // A second report pasted under the first starts afresh.
            dateLineNext = true;
            date.reset();
            return;
        }
        if (!date) return;
        const auto row = tableRow(line, decimalSeparator);
        if (!row) return;

        const int minuteOfDay = row->hour * 60 + row->minute;
        if (previousMinuteOfDay && minuteOfDay <= *previousMinuteOfDay) {
            if (date->year == kLastYear && date->month == 12 && date->day == 31) {
                date.reset();  // past the last date a report can show
                return;
            }
            *date = nextDay(*date);
        }
        previousMinuteOfDay = minuteOfDay;
        SampleTime time = *date;
        time.hour = row->hour;
        time.minute = row->minute;
        samples.push_back({time, row->temperature});
    });
    return samples;
}

}  // namespace kalorvis
