#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kalorvis::emu {

// Ways the emulated recorder can misbehave, for trying the program's error
// paths without hardware.
enum class Fault {
    None,
    Silent,           // reads commands, answers nothing
    NoAck,            // answers the greeting with the word 259 (bytes 03 01)
    Short,            // sends only the first byte of every reply
    Late,             // sends every reply lateBy after the command
    HangupDuringLog,  // sends half a log transfer, then closes the line
    Garbage,          // also sends unsolicited bytes (with TABs) every garbageEvery
};

// Date and time of the first logged sample, as the recorder sends them.
struct LogStart {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

struct EmulatorOptions {
    // The live temperature, in tenths of a degree.
    std::int16_t temperatureTenths = 215;
    LogStart logStart;
    // The logged samples, in tenths of a degree, oldest first.
    std::vector<std::int16_t> samples;
    // Pace replies like a 4800-baud line (about 2.1 ms a byte).
    bool paced = true;
    Fault fault = Fault::None;
    std::chrono::milliseconds lateBy{1200};
    std::chrono::milliseconds garbageEvery{1000};
};

// What the emulator has seen and done so far.
struct EmulatorCounters {
    int greetings = 0;  // command 3
    int measures = 0;   // command 2
    int downloads = 0;  // command 1
    int unknown = 0;    // any other byte
    std::uint64_t bytesSent = 0;
    int garbageBursts = 0;
    bool hungUp = false;  // the line was closed by the hang-up fault
};

// Command bytes the recorder understands.
inline constexpr std::uint8_t kCommandLog = 1;
inline constexpr std::uint8_t kCommandMeasure = 2;
inline constexpr std::uint8_t kCommandHello = 3;
// The word that ends a log transfer; no sample may have this value.
inline constexpr std::int16_t kTerminatorWord = 2500;

// A word as the recorder sends it: low byte first.
std::vector<std::uint8_t> wordBytes(std::int16_t word);
// The whole log transfer: month, day, hour, minute, the sample words and the
// terminator.
std::vector<std::uint8_t> logTransferBytes(const EmulatorOptions& options);

// The Velquist recorder on a pseudo-terminal. The constructor makes the
// terminal (throws std::system_error if it cannot); the program under test
// opens slavePath(). start() runs the recorder on its own thread, stop() or
// the destructor ends it and closes the terminal.
class RecorderEmulator {
  public:
    explicit RecorderEmulator(EmulatorOptions options);
    ~RecorderEmulator();
    RecorderEmulator(const RecorderEmulator&) = delete;
    RecorderEmulator& operator=(const RecorderEmulator&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    void start();
    void stop();
    // True once the recorder has ended by itself (the hang-up fault).
    bool finished() const { return finished_.load(); }

    EmulatorCounters counters() const;
    // Polls the counters until condition holds or timeout passes.
    bool waitFor(const std::function<bool(const EmulatorCounters&)>& condition,
                 std::chrono::milliseconds timeout) const;

    // Changes the live temperature for later measure commands.
    void setTemperatureTenths(std::int16_t tenths) { temperature_.store(tenths); }

  private:
    void run();
    void closeTerminal();

    EmulatorOptions options_;
    std::string slavePath_;
    int master_ = -1;
    int slaveHold_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::int16_t> temperature_;

    std::atomic<int> greetings_{0};
    std::atomic<int> measures_{0};
    std::atomic<int> downloads_{0};
    std::atomic<int> unknown_{0};
    std::atomic<std::uint64_t> bytesSent_{0};
    std::atomic<int> garbageBursts_{0};
    std::atomic<bool> hungUp_{false};
};

}  // namespace kalorvis::emu
