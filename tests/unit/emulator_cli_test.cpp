/*
 * Feeds argument lists to the emulator's command line parser and checks the action, options or
 * error message that comes back. Every parse goes through one helper that supplies the same fixed
 * local time, because the default log start and the log's year are derived from the current
 * moment. Temperatures are compared in tenths, so 21.5 appears as 215. Bad input is expected as an
 * Error action with a telling message, not as an exception.
 */
#include "tools/emulator_cli.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace kalorvis {
namespace {

using emu::CommandLine;
using emu::Fault;
using emu::parseCommandLine;

// A fixed moment: 2024-03-15 14:47:31 local time.
std::time_t fixedNow() {
    std::tm t{};
    // Counted from 1900, so 124 is 2024; the month below counts from 0, so 2 is March.
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 15;
    t.tm_hour = 14;
    t.tm_min = 47;
    t.tm_sec = 31;
    // Lets mktime work out whether summer time applies; a fixed 0 or 1 could shift the hour in
    // some zones.
    t.tm_isdst = -1;
    return std::mktime(&t);
}

CommandLine parse(std::vector<std::string> args) {
    return parseCommandLine(args, fixedNow());
}

// The log starts a day before now, rounded down to ten minutes: 15 March 14:47:31 becomes 14 March
// 14:40. One sample per ten minutes makes 144 for the day.
TEST(EmulatorCommandLine, DefaultsAreAPacedDayOfSamplesEndingNow) {
    const CommandLine line = parse({});
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    EXPECT_EQ(line.options.temperatureTenths, 215);
    EXPECT_TRUE(line.options.paced);
    EXPECT_EQ(line.options.fault, Fault::None);
    EXPECT_EQ(line.options.logStart.month, 3);
    EXPECT_EQ(line.options.logStart.day, 14);
    EXPECT_EQ(line.options.logStart.hour, 14);
    EXPECT_EQ(line.options.logStart.minute, 40);
    // The size must be asserted first, since the loop below would pass without checking anything
    // on an empty list.
    ASSERT_EQ(line.options.samples.size(), 144u);
    for (const std::int16_t s : line.options.samples) {
        EXPECT_GE(s, 50);
        EXPECT_LE(s, 250);
    }
}

TEST(EmulatorCommandLine, DefaultLogStartCrossesMonthStart) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 1;
    t.tm_hour = 0;
    t.tm_min = 9;
    t.tm_isdst = -1;
    // A day before 1 March 00:09 is 29 February 00:09, rounded down to 00:00. Stepping back has to
    // follow the calendar, not just lower the day number.
    const emu::LogStart start = emu::defaultLogStart(std::mktime(&t));
    EXPECT_EQ(start.month, 2);
    EXPECT_EQ(start.day, 29);  // 2024 is a leap year
    EXPECT_EQ(start.hour, 0);
    EXPECT_EQ(start.minute, 0);
}

TEST(EmulatorCommandLine, ExplicitValuesAreTaken) {
    const CommandLine line =
        parse({"--temperature", "-5.3", "--log-start", "09-09T09:50", "--samples",
               "26.5,-3.2,0,-0.5,3276.7", "--fast", "--fault", "hangup-during-log"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.options.temperatureTenths, -53);
    EXPECT_EQ(line.options.logStart.month, 9);
    EXPECT_EQ(line.options.logStart.day, 9);
    EXPECT_EQ(line.options.logStart.hour, 9);
    EXPECT_EQ(line.options.logStart.minute, 50);
    // 3276.7 is the largest value that fits, as 32767 tenths. In -0.5 the sign has to survive a
    // whole part of zero, giving -5.
    EXPECT_EQ(line.options.samples, (std::vector<std::int16_t>{265, -32, 0, -5, 32767}));
    EXPECT_FALSE(line.options.paced);
    EXPECT_EQ(line.options.fault, Fault::HangupDuringLog);
    EXPECT_EQ(line.linkPath, "");
}

TEST(EmulatorCommandLine, LinkTakesAPath) {
    const CommandLine line = parse({"--fast", "--link", "/tmp/velquist-port"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.linkPath, "/tmp/velquist-port");
    EXPECT_FALSE(line.options.paced);
}

TEST(EmulatorCommandLine, SampleCountAndFaultNames) {
    // Zero is a real request for an empty log and must not fall back to the default 144.
    EXPECT_EQ(parse({"--sample-count", "0"}).options.samples.size(), 0u);
    EXPECT_EQ(parse({"--sample-count", "399"}).options.samples.size(), 399u);
    // HangupDuringLog and None are not in this table; the tests of explicit values and of the
    // defaults cover them.
    const std::pair<const char*, Fault> faults[] = {{"silent", Fault::Silent},
                                                    {"no-ack", Fault::NoAck},
                                                    {"short", Fault::Short},
                                                    {"late", Fault::Late},
                                                    {"garbage", Fault::Garbage}};
    for (const auto& [name, fault] : faults) {
        EXPECT_EQ(parse({"--fault", name}).options.fault, fault) << name;
    }
    EXPECT_EQ(parse({"--help"}).action, CommandLine::Action::Help);
}

TEST(EmulatorCommandLine, LiveLoggingIsOffUnlessAsked) {
    const CommandLine plain = parse({});
    EXPECT_FALSE(plain.options.live.on);
    const CommandLine line = parse({"--log-live", "--speed", "600", "--when-full", "stop"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_TRUE(line.options.live.on);
    EXPECT_EQ(line.options.live.speed, 600);
    EXPECT_EQ(line.options.live.whenFull, emu::WhenFull::Stop);
    // The year comes from the default log start, 14 March 2024, as no --log-start is given.
    EXPECT_EQ(line.options.live.year, 2024);
    const CommandLine defaults = parse({"--log-live"});
    EXPECT_EQ(defaults.options.live.speed, 1);
    EXPECT_EQ(defaults.options.live.whenFull, emu::WhenFull::Wrap);
}

// The clock needs the log start's year: this year, or last year for a date
// after today (15 March 2024).
TEST(EmulatorCommandLine, LogStartYearIsTheLatestNotInTheFuture) {
    // Still this year although 23:50 is later than the fixed 14:47: only the date is compared, not
    // the time of day.
    EXPECT_EQ(parse({"--log-live", "--log-start", "03-15T23:50"}).options.live.year, 2024);
    EXPECT_EQ(parse({"--log-live", "--log-start", "03-16T00:00"}).options.live.year, 2023);
    // 29 February needs a leap year, which 2024 is.
    EXPECT_EQ(parse({"--log-live", "--log-start", "02-29T00:00"}).options.live.year, 2024);
    EXPECT_EQ(parse({"--log-live", "--log-start", "12-31T23:50"}).options.live.year, 2023);
}

struct BadArgs {
    std::vector<std::string> args;
    // Text that the error must contain, usually the option or value at fault, so that the user can
    // find it. The rest of the wording is free to change.
    const char* mentions;
};

class EmulatorCommandLineErrors : public ::testing::TestWithParam<BadArgs> {};

TEST_P(EmulatorCommandLineErrors, NonsenseIsRejectedWithAMessage) {
    const CommandLine line = parse(GetParam().args);
    EXPECT_EQ(line.action, CommandLine::Action::Error);
    EXPECT_NE(line.error.find(GetParam().mentions), std::string::npos) << line.error;
}

// Several cases sit right at a limit. 3276.8 is one tenth more than 16 bits hold, 14:45 is not a
// ten minute mark, and 3-15 lacks its leading zero. 250.0 is refused as a sample although the
// larger 3276.7 is accepted elsewhere, so it is a single excluded value and not an upper bound.
// Curve names are case-sensitive, and --when-full is refused without --log-live.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmulatorCommandLineErrors,
    ::testing::Values(
        BadArgs{{"--samples", "1,250.0,2"}, "250.0"}, BadArgs{{"--samples", "250"}, "250.0"},
        BadArgs{{"--samples", "1,,2"}, "--samples"}, BadArgs{{"--samples", "21.55"}, "21.55"},
        BadArgs{{"--temperature", "abc"}, "--temperature"},
        BadArgs{{"--temperature", "3276.8"}, "--temperature"},
        BadArgs{{"--temperature"}, "needs a value"},
        BadArgs{{"--log-start", "13-01T00:00"}, "--log-start"},
        BadArgs{{"--log-start", "02-30T10:00"}, "--log-start"},
        BadArgs{{"--log-start", "03-15T24:00"}, "--log-start"},
        BadArgs{{"--log-start", "03-15T14:45"}, "--log-start"},
        BadArgs{{"--log-start", "3-15T14:40"}, "--log-start"},
        BadArgs{{"--sample-count", "-1"}, "--sample-count"},
        BadArgs{{"--sample-count", "99999999"}, "--sample-count"},
        BadArgs{{"--sample-count", "3", "--samples", "1"}, "exclude"},
        BadArgs{{"--fault", "sleepy"}, "sleepy"}, BadArgs{{"--speed", "9600"}, "--speed"},
        BadArgs{{"--link"}, "needs a value"}, BadArgs{{"--link", ""}, "--link"},
        BadArgs{{"--log-live", "--speed", "0"}, "--speed"},
        BadArgs{{"--log-live", "--speed", "100001"}, "--speed"},
        BadArgs{{"--log-live", "--speed", "-5"}, "--speed"},
        BadArgs{{"--log-live", "--when-full", "overwrite"}, "overwrite"},
        BadArgs{{"--when-full", "stop"}, "--log-live"}, BadArgs{{"--curve", "kitchen"}, "kitchen"},
        BadArgs{{"--curve", "Fridge"}, "Fridge"}, BadArgs{{"--curve"}, "needs a value"}));

struct NamedCurve {
    const char* name;
    emu::Curve curve;
    // Written out here as well as read from curveBand(), so a changed band fails the test instead
    // of moving both sides together.
    std::int16_t middleTenths;
};

class EmulatorCommandLineCurve : public ::testing::TestWithParam<NamedCurve> {};

// Each room's day stays in its own band, and its live temperature is the
// band's middle; --temperature and --samples still win over the curve's.
TEST_P(EmulatorCommandLineCurve, GivesTheRoomsDayAndItsMiddleAsLiveTemperature) {
    const NamedCurve& named = GetParam();
    const CommandLine line = parse({"--curve", named.name, "--log-live"});
    ASSERT_EQ(line.action, CommandLine::Action::Run) << line.error;
    EXPECT_EQ(line.options.curve, named.curve);
    EXPECT_EQ(line.options.temperatureTenths, named.middleTenths);
    const emu::CurveBand band = emu::curveBand(named.curve);
    EXPECT_EQ(band.middleTenths, named.middleTenths);
    ASSERT_EQ(line.options.samples.size(), 144u);
    // The curve is generated for the log start, so the expected day must be built from the parsed
    // start, not from a fixed one.
    EXPECT_EQ(line.options.samples, emu::dailyCurve(144, line.options.logStart, named.curve));
    for (const std::int16_t s : line.options.samples) {
        EXPECT_GE(s, band.lowestTenths);
        EXPECT_LE(s, band.highestTenths);
    }

    // --temperature stands before --curve and --samples after it: explicit values win from either
    // side. A parser that applied the curve's middle as soon as it read --curve would overwrite
    // the -53.
    const CommandLine given =
        parse({"--temperature", "-5.3", "--curve", named.name, "--samples", "1.5,-2"});
    ASSERT_EQ(given.action, CommandLine::Action::Run) << given.error;
    EXPECT_EQ(given.options.curve, named.curve);
    EXPECT_EQ(given.options.temperatureTenths, -53);
    EXPECT_EQ(given.options.samples, (std::vector<std::int16_t>{15, -20}));
    // --sample-count combines with a curve and only changes its length; the pair that excludes
    // each other is --sample-count and --samples.
    EXPECT_EQ(parse({"--curve", named.name, "--sample-count", "7"}).options.samples.size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Rooms, EmulatorCommandLineCurve,
                         ::testing::Values(NamedCurve{"fridge", emu::Curve::Fridge, 50},
                                           NamedCurve{"freezer", emu::Curve::Freezer, -200},
                                           NamedCurve{"coldroom", emu::Curve::ColdRoom, 30}),
                         [](const ::testing::TestParamInfo<NamedCurve>& param) {
                             // googletest accepts only letters, digits and underscores here, so a
                             // curve name with a hyphen would need converting first.
                             return std::string(param.param.name);
                         });

TEST(EmulatorCommandLine, WithoutACurveTheDayIsTheStandardOne) {
    const CommandLine line = parse({});
    EXPECT_EQ(line.options.curve, emu::Curve::Standard);
    // Leaving out dailyCurve's last argument has to mean the same as Curve::Standard.
    EXPECT_EQ(line.options.samples, emu::dailyCurve(144, line.options.logStart));
}

// The accepted range is that of a signed 16 bit number of tenths, so the negative end reaches one
// tenth further: -3276.8 passes, while 3276.8 is refused above.
TEST(EmulatorCommandLine, TenthsAcceptOnlyWhatTheLineCarries) {
    EXPECT_EQ(emu::parseTenths("21.5"), 215);
    // A second decimal is accepted when it is zero, as nothing is lost; 21.55 is refused among the
    // bad arguments.
    EXPECT_EQ(emu::parseTenths("21.50"), 215);
    EXPECT_EQ(emu::parseTenths("-0.5"), -5);
    EXPECT_EQ(emu::parseTenths("-3276.8"), -32768);
    EXPECT_EQ(emu::parseTenths("7"), 70);
    // Refused text must give a result that tests false, so that it cannot be mistaken for a
    // reading.
    EXPECT_FALSE(emu::parseTenths(""));
    EXPECT_FALSE(emu::parseTenths("1e3"));
    // A decimal comma cannot be allowed, because --samples separates its values with commas and
    // would read this as 21 and 5.
    EXPECT_FALSE(emu::parseTenths("21,5"));
    EXPECT_FALSE(emu::parseTenths("21."));
}

}  // namespace
}  // namespace kalorvis
