#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/recorder_model.h"

namespace kalorvis::emu {

// The recorder's answers and faults (RecorderBehaviour), and how they reach
// the terminal.
struct EmulatorOptions : RecorderBehaviour {
    // Pace replies like a 4800-baud line (about 2.1 ms a byte).
    bool paced = true;
};

// What the emulator has seen and done so far.
struct EmulatorCounters {
    int greetings = 0;  // command 3
    int measures = 0;   // command 2
    int downloads = 0;  // command 1
    int unknown = 0;    // any other byte
    std::uint64_t bytesSent = 0;
    int garbageBursts = 0;
    int samplesLogged = 0;  // by live logging, since the start
    bool hungUp = false;    // the line was closed by the hang-up fault
};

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

    // What to answer; used by the recorder's thread alone once it runs.
    RecorderModel model_;
    bool paced_;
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
    std::atomic<int> samplesLogged_{0};
    std::atomic<bool> hungUp_{false};
};

}  // namespace kalorvis::emu
