#pragma once

// The Velquist recorder's side of the protocol, as a plain class: which
// bytes it answers to each command, how a fault mode changes that answer and
// what it sends unasked. It has no thread, no line and no clock: the
// pseudo-terminal emulator turns its answers into paced writes, the tests'
// fake recorder into bytes arriving on virtual time.
//
// The protocol's numbers are written here again on purpose: the recorder is
// the program's counterpart, so a mistake in the program's own constants
// must show up as a disagreement, not be shared.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kalorvis::emu {

// Command bytes the recorder understands.
inline constexpr std::uint8_t kCommandLog = 1;
inline constexpr std::uint8_t kCommandMeasure = 2;
inline constexpr std::uint8_t kCommandHello = 3;
// The word that acknowledges a greeting.
inline constexpr std::int16_t kAckWord = 3;
// The word that ends a log transfer; no sample may have this value.
inline constexpr std::int16_t kTerminatorWord = 2500;
// The word sent instead of the acknowledgement by the no-ack fault: its low
// byte is the acknowledgement's, so only a full 16-bit comparison tells them
// apart.
inline constexpr std::int16_t kWrongAckWord = 0x0103;

// Ways the recorder can misbehave, for trying the program's error paths
// without hardware.
enum class Fault {
    None,
    Silent,           // reads commands, answers nothing
    NoAck,            // answers the greeting with kWrongAckWord (bytes 03 01)
    Short,            // sends only the first byte of every reply
    Late,             // sends every reply lateBy after the command
    HangupDuringLog,  // sends half a log transfer, then the line goes away
    Garbage,          // also sends unasked bytes (with TABs) every garbageEvery
};

// Date and time of the first logged sample, as the recorder sends them.
struct LogStart {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

// The recorder's memory: 399 samples, one every ten minutes.
inline constexpr std::size_t kMemorySamples = 399;
inline constexpr int kLogIntervalMinutes = 10;

// What a live-logging recorder does once its memory holds kMemorySamples.
enum class WhenFull {
    Wrap,  // drops the oldest sample for the new one; the log start moves on
    Stop,  // keeps what it has and logs no more
};

// A recorder that goes on logging while it runs. Its clock starts at the
// time of the last logged sample (ten minutes before the log start when the
// log is empty), so the first new sample falls due ten minutes of its clock
// after the start; it runs `speed` times faster than real time.
struct LiveLog {
    bool on = false;
    int speed = 1;
    WhenFull whenFull = WhenFull::Wrap;
    // The year of the log start: the transfer carries none, but stepping the
    // start over a month's end (a leap day) needs it.
    int year = 2026;
};

// The day a recorder's logged temperatures follow, as the room it hangs in
// would have it: today's curve of a living room (the default), a vaccine
// fridge near 5 degrees, a freezer near -20 and a cold room near 3. The bands
// of the fridge, the freezer and the cold room do not overlap, so a log tells
// which of them it came from.
enum class Curve {
    Standard,  // 15 degrees on average, 7 either way
    Fridge,    // 5 degrees, 1 either way
    Freezer,   // -20 degrees, 1.2 either way
    ColdRoom,  // 3 degrees, 0.5 either way
};

// What the recorder holds and how it misbehaves.
struct RecorderBehaviour {
    // The live temperature, in tenths of a degree.
    std::int16_t temperatureTenths = 215;
    LogStart logStart;
    // The logged samples, in tenths of a degree, oldest first.
    std::vector<std::int16_t> samples;
    Fault fault = Fault::None;
    // The curve live logging continues (the samples given are its own).
    Curve curve = Curve::Standard;
    std::chrono::milliseconds lateBy{1200};
    std::chrono::milliseconds garbageEvery{1000};
    LiveLog live;
};

// Which command an answer belongs to.
enum class Reply {
    Unknown,  // a byte that is no command: never answered
    Ack,      // to the greeting
    Temperature,
    Log,
};

// Bytes that go out together, `after` the command that asked for them.
struct Piece {
    std::chrono::milliseconds after{0};
    std::vector<std::uint8_t> bytes;

    bool operator==(const Piece&) const = default;
};

// The recorder's whole answer to one command byte: the pieces in the order
// they go out (none when it stays silent), and whether the line goes away
// once the last of them is out.
struct Answer {
    Reply reply = Reply::Unknown;
    std::vector<Piece> pieces;
    bool hangUpAfter = false;

    // All bytes of the answer, in order.
    std::vector<std::uint8_t> bytes() const;
};

// A word as the recorder sends it: low byte first.
std::vector<std::uint8_t> wordBytes(std::int16_t word);
// The whole log transfer: month, day, hour, minute, the sample words and the
// terminator.
std::vector<std::uint8_t> logTransferBytes(const RecorderBehaviour& behaviour);

// The recorder's day, in tenths. The standard curve: 15 degrees on average,
// 7 either way, coolest at 3:00 and warmest at 15:00; the others as Curve
// says, each coolest at its own hour; all with a small ripple so that
// neighbouring samples differ. Sample number `slot` (0, 1, ...) of a log whose
// first sample was taken `firstMinuteOfDay` minutes after midnight.
std::int16_t dailyCurveTenths(int firstMinuteOfDay, long slot, Curve curve = Curve::Standard);

// The lowest and highest tenths the curve ever gives, and its middle (the
// live temperature of an emulator given the curve).
struct CurveBand {
    std::int16_t lowestTenths;
    std::int16_t highestTenths;
    std::int16_t middleTenths;
};
CurveBand curveBand(Curve curve);

// `count` samples of the curve, one every ten minutes from start.
std::vector<std::int16_t> dailyCurve(int count, const LogStart& start,
                                     Curve curve = Curve::Standard);

// Makes behaviour a recorder in a room of that curve: `count` samples of it
// from behaviour.logStart, live logging going on with it, the live
// temperature its middle.
void useCurve(RecorderBehaviour& behaviour, Curve curve, int count);

class RecorderModel {
  public:
    explicit RecorderModel(RecorderBehaviour behaviour = {});

    // What the recorder does on receiving one byte from the program.
    Answer answer(std::uint8_t command) const;

    // Whether the recorder sends bytes nobody asked for, and how often.
    bool sendsUnasked() const { return behaviour_.fault == Fault::Garbage; }
    std::chrono::milliseconds unaskedEvery() const { return behaviour_.garbageEvery; }
    // The burst numbered `number` (0, 1, ...) of those unasked bytes.
    std::vector<std::uint8_t> unaskedBurst(int number) const;

    const RecorderBehaviour& behaviour() const { return behaviour_; }
    // Changes the live temperature for later measure commands.
    void setTemperatureTenths(std::int16_t tenths) { behaviour_.temperatureTenths = tenths; }
    void setFault(Fault fault) { behaviour_.fault = fault; }

    // Live logging. setLiveLog starts the recorder's clock again at the last
    // logged sample. runClock moves it to `elapsed` real time since that start
    // (times the speed) and logs every sample that fell due by then, each the
    // daily curve continued at its slot; it returns how many it stored.
    // Without live logging nothing changes.
    void setLiveLog(const LiveLog& live);
    int runClock(std::chrono::milliseconds elapsed);
    // Real time since the clock's start at which the next sample falls due.
    std::chrono::milliseconds nextSampleDue() const;

  private:
    void moveLogStart(long minutes);

    RecorderBehaviour behaviour_;
    // The clock: samples taken since its start, and the slot number (from
    // the first sample ever logged) and minute of the day of the first slot.
    long clockSteps_ = 0;
    long nextSlot_ = 0;
    int curveStartMinute_ = 0;
    // The log start as days since 1970-01-01 and minutes of that day.
    long startDay_ = 0;
    int startMinute_ = 0;
};

}  // namespace kalorvis::emu
