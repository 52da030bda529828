/*
 * Turns a temperature curve into logged samples, samples into the bytes of the recorder's
 * protocol, and commands into answers. RecorderModel holds one RecorderBehaviour as its state:
 * runClock appends samples to it and answer encodes it afresh for each command, so a log transfer
 * shows the log as the last runClock left it. Time enters only as the elapsed value a caller
 * passes, counted from the latest setLiveLog.
 */
#include "tools/recorder_model.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace kalorvis::emu {

std::vector<std::uint8_t> Answer::bytes() const {
    std::vector<std::uint8_t> all;
    for (const Piece& piece : pieces) all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
    return all;
}

std::vector<std::uint8_t> wordBytes(std::int16_t word) {
    // Going through the unsigned type makes the shift bring down plain bits for negative values
    // too: -200 is 0xFF38 and goes out as 38 FF.
    const auto bits = static_cast<std::uint16_t>(word);
    return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

std::vector<std::uint8_t> logTransferBytes(const RecorderBehaviour& behaviour) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(6 + 2 * behaviour.samples.size());
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.month));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.day));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.hour));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.minute));
    for (const std::int16_t sample : behaviour.samples) {
        const auto word = wordBytes(sample);
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    // The transfer carries no sample count, so this word alone marks its end. 2500 is 0x09C4, sent
    // as C4 09, which makes a TAB the last byte. The curves stay far below it, at 223 tenths at
    // most.
    const auto end = wordBytes(kTerminatorWord);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

namespace {

// A curve's shape in degrees: its middle, how far it swings either way over
// the day, the hour it is coolest, and the ripple between neighbours.
struct CurveShape {
    double middle;
    double swing;
    double coolestHour;
    double ripple;
};

// The fridge and cold room bands miss each other by one tenth: the fridge goes down to 38, the
// cold room up to 37. A change to either row can make them overlap.
CurveShape shapeOf(Curve curve) {
    switch (curve) {
        case Curve::Fridge:
            return {5.0, 1.0, 4.0, 0.2};  // warmer by day, when its door opens
        case Curve::Freezer:
            return {-20.0, 1.2, 5.0, 0.3};
        case Curve::ColdRoom:
            return {3.0, 0.5, 6.0, 0.2};
        case Curve::Standard:
            break;
    }
    return {15.0, 7.0, 3.0, 0.3};
}

std::int16_t tenthsOf(double degrees) {
    return static_cast<std::int16_t>(std::lround(degrees * 10.0));
}

}  // namespace

std::int16_t dailyCurveTenths(int firstMinuteOfDay, long slot, Curve curve) {
    const CurveShape shape = shapeOf(curve);
    const double hour = std::fmod(
        (firstMinuteOfDay + kLogIntervalMinutes * static_cast<double>(slot)) / 60.0, 24.0);
    // Subtracting the cosine puts the minimum at coolestHour: a standard log starting at 3:00
    // gives 15 - 7 = 8 degrees, or 80, at slot 0. The ripple depends on the slot and not the hour,
    // so a continued log must keep counting slots.
    const double degrees =
        shape.middle -
        shape.swing * std::cos(2.0 * std::numbers::pi * (hour - shape.coolestHour) / 24.0) +
        shape.ripple * std::sin(static_cast<double>(slot) * 1.7);
    return tenthsOf(degrees);
}

CurveBand curveBand(Curve curve) {
    const CurveShape shape = shapeOf(curve);
    return {tenthsOf(shape.middle - shape.swing - shape.ripple),
            tenthsOf(shape.middle + shape.swing + shape.ripple), tenthsOf(shape.middle)};
}

std::vector<std::int16_t> dailyCurve(int count, const LogStart& start, Curve curve) {
    std::vector<std::int16_t> samples;
    // A negative count would become a huge size here; as zero it reserves nothing, and the loop
    // then leaves the log empty.
    samples.reserve(static_cast<std::size_t>(std::max(count, 0)));
    const int firstMinute = start.hour * 60 + start.minute;
    for (int k = 0; k < count; ++k) samples.push_back(dailyCurveTenths(firstMinute, k, curve));
    return samples;
}

// Reads behaviour.logStart, so that must be set before the call.
void useCurve(RecorderBehaviour& behaviour, Curve curve, int count) {
    behaviour.curve = curve;
    behaviour.samples = dailyCurve(count, behaviour.logStart, curve);
    behaviour.temperatureTenths = curveBand(curve).middleTenths;
}

namespace {

constexpr long kMinutesPerDay = 24 * 60;
constexpr std::int64_t kIntervalMs = std::int64_t{kLogIntervalMinutes} * 60 * 1000;

}  // namespace

RecorderModel::RecorderModel(RecorderBehaviour behaviour) : behaviour_(std::move(behaviour)) {
    // Stays at the first log start even when moveLogStart moves startMinute_, because nextSlot_
    // counts from that same first sample.
    curveStartMinute_ = behaviour_.logStart.hour * 60 + behaviour_.logStart.minute;
    nextSlot_ = static_cast<long>(behaviour_.samples.size());
    setLiveLog(behaviour_.live);
}

void RecorderModel::setLiveLog(const LiveLog& live) {
    using namespace std::chrono;
    behaviour_.live = live;
    // nextSampleDue divides by the speed, so it must be at least 1.
    if (behaviour_.live.speed < 1) behaviour_.live.speed = 1;
    clockSteps_ = 0;
    // Only a logging recorder steps its log start; any other may hold bytes
    // that are no date at all (the tests' odd transfers).
    if (!live.on) return;
    const LogStart& start = behaviour_.logStart;
    const year_month_day date{year{live.year}, month{static_cast<unsigned>(start.month)},
                              day{static_cast<unsigned>(start.day)}};
    startDay_ = sys_days{date}.time_since_epoch().count();
    startMinute_ = start.hour * 60 + start.minute;
}

int RecorderModel::runClock(std::chrono::milliseconds elapsed) {
    if (!behaviour_.live.on || elapsed.count() < 0) return 0;
    // Elapsed is the total since the clock's start, not the time since the last call. At speed 60,
    // 25 s give 2 steps; a later call with 30 s gives 3 and logs just one more.
    const std::int64_t steps = elapsed.count() * behaviour_.live.speed / kIntervalMs;
    int stored = 0;
    for (; clockSteps_ < steps; ++clockSteps_) {
        // The slot is used up even if a full memory then discards the sample, so the curve keeps
        // pace with the clock.
        const std::int16_t tenths =
            dailyCurveTenths(curveStartMinute_, nextSlot_++, behaviour_.curve);
        if (behaviour_.samples.size() >= kMemorySamples) {
            if (behaviour_.live.whenFull == WhenFull::Stop) continue;
            // Makes room for exactly one sample: 1 is dropped from a full log of 399, but 3 from a
            // log that was handed over with 401.
            const std::size_t drop = behaviour_.samples.size() - kMemorySamples + 1;
            behaviour_.samples.erase(
                behaviour_.samples.begin(),
                behaviour_.samples.begin() + static_cast<std::ptrdiff_t>(drop));
            moveLogStart(static_cast<long>(drop) * kLogIntervalMinutes);
        }
        behaviour_.samples.push_back(tenths);
        ++stored;
    }
    return stored;
}

std::chrono::milliseconds RecorderModel::nextSampleDue() const {
    const std::int64_t recorderMs = (clockSteps_ + 1) * kIntervalMs;
    const std::int64_t speed = behaviour_.live.speed;
    // Rounds up, so that runClock at this time does find the sample due. At speed 7, 600000 / 7
    // gives 85715 ms; 85714 would reach only 599998 ms of recorder time and store nothing.
    return std::chrono::milliseconds((recorderMs + speed - 1) / speed);
}

// Expects minutes not below zero, as the remainder must stay within a day. From 23:55, 10 minutes
// make 1445: one day more and minute 5, so 00:05.
void RecorderModel::moveLogStart(long minutes) {
    using namespace std::chrono;
    const long total = startMinute_ + minutes;
    startDay_ += total / kMinutesPerDay;
    startMinute_ = static_cast<int>(total % kMinutesPerDay);
    const year_month_day date{sys_days{days{startDay_}}};
    behaviour_.live.year = static_cast<int>(date.year());
    behaviour_.logStart = {static_cast<int>(static_cast<unsigned>(date.month())),
                           static_cast<int>(static_cast<unsigned>(date.day())), startMinute_ / 60,
                           startMinute_ % 60};
}

Answer RecorderModel::answer(std::uint8_t command) const {
    const Fault fault = behaviour_.fault;
    Answer answer;
    std::vector<std::uint8_t> bytes;
    switch (command) {
        case kCommandHello:
            answer.reply = Reply::Ack;
            bytes = wordBytes(fault == Fault::NoAck ? kWrongAckWord : kAckWord);
            break;
        case kCommandMeasure:
            answer.reply = Reply::Temperature;
            bytes = wordBytes(behaviour_.temperatureTenths);
            break;
        case kCommandLog:
            answer.reply = Reply::Log;
            bytes = logTransferBytes(behaviour_);
            if (fault == Fault::HangupDuringLog) {
                // Half of 6 + 2n bytes never reaches the terminator, and an even n cuts a sample
                // in two: 2 samples make 10 bytes, of which 5 go out.
                bytes.resize(bytes.size() / 2);
                answer.hangUpAfter = true;
            }
            break;
        default:
            return answer;
    }
    // Faults that touch every reply come after the switch, so a silent recorder still reports
    // which reply it withheld.
    if (fault == Fault::Silent) return answer;
    if (fault == Fault::Short) bytes.resize(1);
    const auto after = fault == Fault::Late ? behaviour_.lateBy : std::chrono::milliseconds(0);
    answer.pieces.push_back({after, std::move(bytes)});
    return answer;
}

std::vector<std::uint8_t> RecorderModel::unaskedBurst(int number) const {
    // Two event characters, one of them first, so that the program meets
    // TABs with no transfer asked for and none that completes one.
    return {9, static_cast<std::uint8_t>(0x30 + number % 64), 0x00, 9, 0xA5};
}

}  // namespace kalorvis::emu
