/*
 * Builds the Polish summary and body of an alarm event. alarmMessage prepares the shared pieces
 * first (since when, the reading, the limit, the side crossed) and then picks the sentence by the
 * event's kind. Times are written relative to the event's own moment, not the clock, so the same
 * event gives the same text whenever it is asked for. Missing temperatures and limits become a
 * question mark instead of changing the sentence.
 */
#include "watch/alarm_texts.h"

#include <cstdio>

#include "model/tenths.h"
#include "model/terms.h"
#include "platform/clock.h"

namespace kalorvis {

namespace {

// Pads to two digits, 5 to "05"; a longer number is not cut.
std::string two(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

std::string degreesOrUnknown(const std::optional<std::int32_t>& tenths,
                             const std::string& separator) {
    return tenths ? degreesTextOfTenths(*tenths, separator) : std::string("?");
}

// A reading older than this is given its time beside it.
constexpr std::int64_t kOldReadingSeconds = 60;

// "9,5 °C", or "9,5 °C (odczyt z 09:10)" when it was read well before the event.
std::string readingText(const AlarmEvent& event, const std::string& separator,
                        std::optional<std::int64_t> readUtc) {
    std::string text = degreesOrUnknown(event.tenths, separator);
    // Exactly 60 seconds already counts as old, 59 does not. An unknown temperature gets no time,
    // and neither does a reading stamped later than the event, as the difference is then negative.
    if (event.tenths && readUtc && event.atUtc - *readUtc >= kOldReadingSeconds)
        text += " (odczyt z " + alarmMoment(*readUtc, event.atUtc) + ')';
    return text;
}

// Without the white space around it: ASCII and the no-break space (U+00A0).
std::string trimmed(const std::string& text) {
    // Returns how many bytes the white space at this place takes, 0 for none. Going forwards, at
    // is the first byte of a character; going backwards it is the last, so the two-byte space is
    // checked in the other direction.
    auto space = [&](std::size_t at, bool fromEnd) -> std::size_t {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
        if (!fromEnd && c == 0xC2 && at + 1 < text.size() &&
            static_cast<unsigned char>(text[at + 1]) == 0xA0)
            return 2;
        // The byte 0xA0 alone proves nothing: it also ends other letters, such as "à" (C3 A0),
        // which would be cut in half without the look at the byte before.
        if (fromEnd && c == 0xA0 && at > 0 && static_cast<unsigned char>(text[at - 1]) == 0xC2)
            return 2;
        return 0;
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        const std::size_t n = space(begin, false);
        if (n == 0) break;
        begin += n;
    }
    // Text of white space alone has begin equal to end by now, so this loop is skipped and the
    // result is empty.
    while (end > begin) {
        const std::size_t n = space(end - 1, true);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

// Names are trimmed before the tests, so one made of spaces counts as not set.
std::string alarmPlace(const std::string& siteName, const std::string& roomName) {
    const std::string site = trimmed(siteName);
    const std::string room = trimmed(roomName);
    if (!room.empty() && !site.empty()) return room + " (" + site + ')';
    if (!room.empty()) return room;
    if (!site.empty()) return site;
    return "Kalorvis";
}

std::string alarmMoment(std::int64_t utc, std::int64_t todayUtc) {
    const LocalDateTime t = localDateTimeOf(utc);
    // Both moments are compared as local calendar days, not by the hours between them: 23:50 seen
    // from 00:10 the next day gets its date.
    const LocalDateTime today = localDateTimeOf(todayUtc);
    const std::string time = two(t.hour) + ':' + two(t.minute);
    if (t.year == today.year && t.month == today.month && t.day == today.day) return time;
    return two(t.day) + '.' + two(t.month) + '.' + std::to_string(t.year) + ' ' + time;
}

AlarmMessage alarmMessage(const AlarmEvent& event, const std::string& place,
                          const std::string& decimalSeparator,
                          std::optional<std::int64_t> readUtc) {
    // An alarm that began before midnight and is reported after it therefore shows the date of its
    // start.
    const std::string since = alarmMoment(event.sinceUtc, event.atUtc);
    const std::string now = readingText(event, decimalSeparator, readUtc);
    const std::string limit = degreesOrUnknown(event.limitTenths, decimalSeparator);
    const std::string side(event.above ? terms::kAboveUpper : terms::kBelowLower);
    switch (event.kind) {
        case AlarmEvent::Kind::Start:
            return {"Alarm temperatury: " + place,
                    place + ": " + now + ", " + side + ' ' + limit + " od " + since + '.'};
        case AlarmEvent::Kind::Reminder:
            return {"Alarm temperatury trwa: " + place,
                    place + ": " + now + ", " + side + ' ' + limit + " od " + since + '.'};
        // The braces give the case's variables a scope of their own; without them the later labels
        // would jump past their initialisation, which C++ forbids.
        case AlarmEvent::Kind::End: {
            // The extreme is the furthest value of the whole excursion, while now is the reading
            // at its end: with 95 and 78 tenths above a limit of 80, the text names 9,5 as the
            // highest and 7,8 as the present value.
            const std::string extreme = degreesOrUnknown(event.extremeTenths, decimalSeparator);
            const std::string extremeWord = event.above ? "najwyżej" : "najniżej";
            const std::string back(event.above ? terms::kBackBelowUpper : terms::kBackAboveLower);
            return {"Koniec alarmu temperatury: " + place,
                    place + ": " + now + ", " + back + ' ' + limit + ". Przekroczenie od " + since +
                        " do " + alarmMoment(event.atUtc, event.atUtc) + ", " + extremeWord + ' ' +
                        extreme + '.'};
        }
        case AlarmEvent::Kind::Silent:
            return {"Brak odczytu: " + place,
                    place + ": rejestrator nie odpowiada od " + since + '.'};
        case AlarmEvent::Kind::SilentEnd:
            // The end is compared with itself, so it is always a bare time; only the start can
            // carry a date.
            return {"Odczyt wrócił: " + place, place + ": rejestrator odpowiada znowu (" + now +
                                                   "). Brak odczytu od " + since + " do " +
                                                   alarmMoment(event.atUtc, event.atUtc) + '.'};
        case AlarmEvent::Kind::WatchOff:
            // Nothing is known of the end: the watch is what stopped.
            return {"Nadzór przerwany: " + place,
                    place + ": nadzór przerwany o " + alarmMoment(event.atUtc, event.atUtc) +
                        " podczas alarmu trwającego od " + since +
                        (event.ofSilence ? " (rejestrator nie odpowiadał)" : "") +
                        ". To nie jest koniec alarmu: temperatura nie jest pilnowana."};
    }
    // Reached only by a value outside the enumeration; summary and body are then both empty.
    return {};
}

}  // namespace kalorvis
