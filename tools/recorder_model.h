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

// What the recorder holds and how it misbehaves.
struct RecorderBehaviour {
    // The live temperature, in tenths of a degree.
    std::int16_t temperatureTenths = 215;
    LogStart logStart;
    // The logged samples, in tenths of a degree, oldest first.
    std::vector<std::int16_t> samples;
    Fault fault = Fault::None;
    std::chrono::milliseconds lateBy{1200};
    std::chrono::milliseconds garbageEvery{1000};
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

class RecorderModel {
  public:
    explicit RecorderModel(RecorderBehaviour behaviour = {}) : behaviour_(std::move(behaviour)) {}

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

  private:
    RecorderBehaviour behaviour_;
};

}  // namespace kalorvis::emu
