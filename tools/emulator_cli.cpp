/*
 * Turns velquist-emu's arguments into a CommandLine that says whether to run, show help or report
 * an error, with the emulator's options filled in. Text goes through small strict parsers that
 * hand back nothing for input they don't accept, and parseCommandLine turns that into an error
 * message. It works in two passes: a loop over the arguments stores plain settings at once and
 * holds back the curve, the log start and the sample count. After the loop these are combined,
 * since they depend on one another and on which options were given. The current time comes in as a
 * parameter, so the same arguments, time and time zone give the same result.
 */
#include "tools/emulator_cli.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace kalorvis::emu {

namespace {

// Bounds both the --samples list and --sample-count.
constexpr int kMaxSamples = 10000;
// Up to a sample every 6 ms: faster than the line could ever fetch them.
constexpr int kMaxSpeed = 100000;

// Refuses signs, blanks and empty text, so the atoi and atol calls behind it only see plain
// decimal digits and cannot yield a negative number.
bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Six characters at most keep the value at 999999 or below, well inside an int, and still leave
// room for kMaxSpeed. Leading zeros count towards the length, so "0000001" is refused. The caller
// checks the actual range.
std::optional<int> parseCount(const std::string& text) {
    if (!allDigits(text) || text.size() > 6) return std::nullopt;
    return std::atoi(text.c_str());
}

// month must be 1 to 12, as it indexes the table unchecked. February has 29 days because a log
// start carries no year to tell whether it is a leap year.
int daysInMonth(int month) {
    static constexpr int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return kDays[month - 1];
}

// "MM-DDTHH:MM" with a real calendar day and a minute on the ten-minute grid.
std::optional<LogStart> parseLogStart(const std::string& text) {
    // The length is tested first, so the fixed positions of the separators exist when they are
    // read.
    if (text.size() != 11 || text[2] != '-' || text[5] != 'T' || text[8] != ':') {
        return std::nullopt;
    }
    // "03-07T14:20" is cut into "03", "07", "14" and "20".
    const std::string parts[4] = {text.substr(0, 2), text.substr(3, 2), text.substr(6, 2),
                                  text.substr(9, 2)};
    // With two digits in each part the numbers lie between 0 and 99, which is why hour and minute
    // need no test against negative values below.
    for (const auto& part : parts) {
        if (!allDigits(part)) return std::nullopt;
    }
    LogStart start{std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()),
                   std::atoi(parts[2].c_str()), std::atoi(parts[3].c_str())};
    // The month's range has to be tested before daysInMonth is called: the short circuit keeps a
    // month of 0 or 13 from reading outside its table. 50 is the last ten-minute mark of an hour.
    if (start.month < 1 || start.month > 12 || start.day < 1 ||
        start.day > daysInMonth(start.month) || start.hour > 23 || start.minute > 50 ||
        start.minute % 10 != 0) {
        return std::nullopt;
    }
    return start;
}

}  // namespace

// Splits the text at the first dot and works on whole numbers throughout, so no floating-point
// rounding can shift a tenth. Both sides of a dot need digits: ".5" and "21." are refused.
std::optional<std::int16_t> parseTenths(const std::string& text) {
    std::size_t i = 0;
    // True for a leading plus as well: it only says that there is a sign to skip. Whether the
    // value is below zero is kept in minus.
    const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+');
    const bool minus = negative && text[0] == '-';
    if (negative) i = 1;
    const std::size_t dot = text.find('.', i);
    const std::string whole =
        text.substr(i, dot == std::string::npos ? std::string::npos : dot - i);
    const std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    // Five digits at most keep the multiplication by ten far from overflowing; the word's real
    // range is tested at the end.
    if (!allDigits(whole) || whole.size() > 5) return std::nullopt;
    if (dot != std::string::npos && !allDigits(fraction)) return std::nullopt;
    // Only tenths travel on the line; further digits must be zeros.
    for (std::size_t k = 1; k < fraction.size(); ++k) {
        if (fraction[k] != '0') return std::nullopt;
    }
    // "21.5" gives 21 * 10 + 5 = 215, and "-3" gives 30 before the sign is applied.
    long tenths = std::atol(whole.c_str()) * 10 + (fraction.empty() ? 0 : fraction[0] - '0');
    // The sign is applied after the fraction is added, so "-0.5" becomes -5; taken from the whole
    // part alone, it would be lost in a zero.
    if (minus) tenths = -tenths;
    if (tenths < -32768 || tenths > 32767) return std::nullopt;
    return static_cast<std::int16_t>(tenths);
}

// The match is exact and case-sensitive.
std::optional<Curve> curveNamed(const std::string& name) {
    static const std::pair<const char*, Curve> kCurves[] = {
        {"fridge", Curve::Fridge},
        {"freezer", Curve::Freezer},
        {"coldroom", Curve::ColdRoom},
    };
    for (const auto& [known, curve] : kCurves) {
        if (name == known) return curve;
    }
    return std::nullopt;
}

LogStart defaultLogStart(std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    // On the first of a month this makes day 0, which mktime turns into the last day of the month
    // before.
    local.tm_mday -= 1;
    local.tm_min -= local.tm_min % 10;
    local.tm_sec = 0;
    // Lets mktime work out whether summer time held on that day, which may differ from today.
    local.tm_isdst = -1;
    const std::time_t dayBack = std::mktime(&local);
    std::tm result{};
    ::localtime_r(&dayBack, &result);
    // The minute is rounded again because mktime may shift a local time that a clock change
    // skipped. tm_mon counts from 0, LogStart's month from 1.
    return {result.tm_mon + 1, result.tm_mday, result.tm_hour, result.tm_min - result.tm_min % 10};
}

// Month and day are packed into one number that sorts like the calendar. On 5 January (105) a
// start on 30 December (1230) is larger and so belongs to last year. A start dated today stays in
// this year whatever its hour.
int logStartYear(const LogStart& start, std::time_t now) {
    std::tm local{};
    ::localtime_r(&now, &local);
    const int today = (local.tm_mon + 1) * 100 + local.tm_mday;
    const int startDate = start.month * 100 + start.day;
    return local.tm_year + 1900 - (startDate > today ? 1 : 0);
}

// The limits and defaults are written out by hand here: 100000 repeats kMaxSpeed and 144 the
// initial sampleCount in parseCommandLine, so they must be changed together.
std::string usageText() {
    return "Usage: velquist-emu [OPTION]...\n"
           "Emulates the Velquist temperature recorder on a pseudo-terminal. The first\n"
           "line of output is the terminal's path; start the program on it with\n"
           "'kalorvis <path>' or KALORVIS_COM1=<path>. Stops on SIGTERM, SIGINT or\n"
           "SIGHUP.\n"
           "\n"
           "  --temperature DEGREES   live temperature, tenths at most (default 21.5)\n"
           "  --log-start MM-DDTHH:MM date and time of the first logged sample, minutes\n"
           "                          a multiple of ten (default: now, rounded down to\n"
           "                          ten minutes, one day back)\n"
           "  --samples LIST          logged temperatures, comma-separated degrees,\n"
           "                          e.g. 26.5,-3.2 (250.0 is not allowed: it ends a\n"
           "                          transfer)\n"
           "  --sample-count N        log N samples of a daily curve (default 144)\n"
           "  --curve ROOM            the daily curve of a room: fridge (3.8 to 6.2\n"
           "                          degrees), freezer (-21.5 to -18.5) or coldroom (2.3\n"
           "                          to 3.7); the live temperature is then its middle\n"
           "                          unless --temperature is given (default: a living\n"
           "                          room's day, about 8 to 22 degrees)\n"
           "  --fast                  send at once instead of at 4800 baud\n"
           "  --fault MODE            misbehave: silent, no-ack, short, late,\n"
           "                          hangup-during-log, garbage\n"
           "  --log-live              go on logging: a sample of the daily curve every ten\n"
           "                          minutes of the recorder's clock, which starts at the\n"
           "                          last logged sample\n"
           "  --speed N               run that clock N times faster, 1 to 100000 (600: a\n"
           "                          sample a second); needs --log-live\n"
           "  --when-full MODE        when 399 samples are logged: wrap (drop the oldest,\n"
           "                          the log start moves on; default) or stop (log no\n"
           "                          more); needs --log-live\n"
           "  --link PATH             make PATH a symbolic link to the terminal, as udev\n"
           "                          does for a real adapter (an existing link there is\n"
           "                          replaced); removed when the emulator ends\n"
           "  --help                  show this text\n";
}

// Reads from left to right and stops at the first error or --help, so a mistake after --help goes
// unreported. A repeated option replaces its earlier value.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::time_t now) {
    CommandLine result;
    // Returns a copy of result, whose options still hold whatever was read before the error;
    // callers should go by action.
    auto fail = [&](std::string message) {
        result.action = CommandLine::Action::Error;
        result.error = std::move(message);
        return result;
    };
    bool haveSamples = false;
    // These flags record that an option was given at all, which the stored values cannot show,
    // since a given value may equal the default.
    bool haveClockOption = false;
    bool haveCount = false;
    bool haveTemperature = false;
    int sampleCount = 144;
    std::optional<Curve> curve;
    std::optional<LogStart> logStart;

    static const std::pair<const char*, Fault> kFaults[] = {
        {"silent", Fault::Silent},
        {"no-ack", Fault::NoAck},
        {"short", Fault::Short},
        {"late", Fault::Late},
        {"hangup-during-log", Fault::HangupDuringLog},
        {"garbage", Fault::Garbage},
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            result.action = CommandLine::Action::Help;
            return result;
        }
        if (option == "--fast") {
            result.options.paced = false;
            continue;
        }
        if (option == "--log-live") {
            result.options.live.on = true;
            continue;
        }
        // An option listed here needs its own branch below: the final else takes whatever is left
        // to be --fault.
        const bool takesValue = option == "--temperature" || option == "--log-start" ||
                                option == "--samples" || option == "--sample-count" ||
                                option == "--fault" || option == "--link" || option == "--speed" ||
                                option == "--when-full" || option == "--curve";
        if (!takesValue) return fail("unknown option '" + option + "'");
        if (i + 1 >= args.size()) return fail("option '" + option + "' needs a value");
        // Stepping over the value keeps it from being read as an option, so "--temperature -3.2"
        // works; it also means "--link --fast" takes "--fast" as the path.
        const std::string& value = args[++i];

        if (option == "--link") {
            if (value.empty()) return fail("--link: empty path");
            result.linkPath = value;
        } else if (option == "--speed") {
            haveClockOption = true;
            const auto speed = parseCount(value);
            if (!speed || *speed < 1 || *speed > kMaxSpeed) {
                return fail("--speed: '" + value + "' is not a number from 1 to " +
                            std::to_string(kMaxSpeed));
            }
            result.options.live.speed = *speed;
        } else if (option == "--when-full") {
            haveClockOption = true;
            if (value == "wrap") {
                result.options.live.whenFull = WhenFull::Wrap;
            } else if (value == "stop") {
                result.options.live.whenFull = WhenFull::Stop;
            } else {
                return fail("--when-full: unknown mode '" + value + "' (wrap, stop)");
            }
        } else if (option == "--curve") {
            curve = curveNamed(value);
            if (!curve) {
                return fail("--curve: unknown room '" + value + "' (fridge, freezer, coldroom)");
            }
        } else if (option == "--temperature") {
            haveTemperature = true;
            const auto tenths = parseTenths(value);
            if (!tenths) {
                return fail("--temperature: '" + value +
                            "' is not a temperature in degrees with at most one decimal, "
                            "-3276.8 to 3276.7");
            }
            result.options.temperatureTenths = *tenths;
        } else if (option == "--log-start") {
            logStart = parseLogStart(value);
            if (!logStart) {
                return fail("--log-start: '" + value +
                            "' is not MM-DDTHH:MM with a valid date, hour 00-23 and "
                            "minutes a multiple of ten");
            }
        } else if (option == "--samples") {
            // Each of the two options tests the other's flag, so the clash is found in either
            // order.
            if (haveCount) return fail("--samples and --sample-count exclude each other");
            haveSamples = true;
            result.options.samples.clear();
            std::size_t start = 0;
            // An empty value skips the loop and leaves an empty log. Otherwise "26.5,-3.2" finds
            // its comma at 4 and stores 265, goes on from 5, finds no further comma, stores -32
            // and breaks out. A trailing comma leaves an empty item, which parseTenths refuses.
            while (!value.empty()) {
                const std::size_t comma = value.find(',', start);
                // Without a comma the count is npos - start, which substr cuts down to the rest of
                // the text.
                const std::string item = value.substr(start, comma - start);
                const auto tenths = parseTenths(item);
                if (!tenths) {
                    return fail("--samples: '" + item +
                                "' is not a temperature in degrees with at most one decimal");
                }
                if (*tenths == kTerminatorWord) {
                    return fail("--samples: 250.0 cannot be sent, the word 2500 ends a transfer");
                }
                result.options.samples.push_back(*tenths);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
            if (result.options.samples.size() > kMaxSamples) {
                return fail("--samples: more than " + std::to_string(kMaxSamples) + " samples");
            }
        } else if (option == "--sample-count") {
            if (haveSamples) return fail("--samples and --sample-count exclude each other");
            haveCount = true;
            const auto count = parseCount(value);
            // No lower bound is needed, as parseCount cannot return a negative number; 0 is
            // allowed.
            if (!count || *count > kMaxSamples) {
                return fail("--sample-count: '" + value + "' is not a number from 0 to " +
                            std::to_string(kMaxSamples));
            }
            sampleCount = *count;
        } else {
            bool known = false;
            for (const auto& [name, fault] : kFaults) {
                if (value == name) {
                    result.options.fault = fault;
                    known = true;
                }
            }
            if (!known) {
                return fail("--fault: unknown mode '" + value +
                            "' (silent, no-ack, short, late, hangup-during-log, garbage)");
            }
        }
    }

    // Tested after the loop so that --speed may stand before --log-live.
    if (haveClockOption && !result.options.live.on) {
        return fail("--speed and --when-full need --log-live");
    }
    // Has to be settled first: the year and the daily curve below are both worked out from it.
    result.options.logStart = logStart ? *logStart : defaultLogStart(now);
    result.options.live.year = logStartYear(result.options.logStart, now);
    if (curve) {
        // Typed samples and a typed temperature win over the curve, so both are saved before
        // useCurve and put back after it: "--curve fridge --temperature 30.0" runs with 300
        // tenths.
        const std::vector<std::int16_t> given = result.options.samples;
        const std::int16_t temperature = result.options.temperatureTenths;
        useCurve(result.options, *curve, sampleCount);
        if (haveSamples) result.options.samples = given;
        if (haveTemperature) result.options.temperatureTenths = temperature;
    } else if (!haveSamples) {
        result.options.samples = dailyCurve(sampleCount, result.options.logStart);
    }
    return result;
}

}  // namespace kalorvis::emu
