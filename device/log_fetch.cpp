/*
 * Runs one log fetch from greeting to last byte as a blocking call that polls the line. fetchLog
 * first has greet exchange a command for the acknowledgement word, then sends the download command
 * and lets collect feed arriving bytes to an assembler until the transfer is whole. All waiting
 * goes through FetchTime, so virtual time can drive every deadline. Failures leave as
 * LogFetchError, with ComError from the line translated in fetchLog.
 */
#include "device/log_fetch.h"

#include <array>
#include <chrono>
#include <span>
#include <thread>

#include "device/timing.h"
#include "device/word_io.h"
#include "model/device_state.h"
#include "platform/com_error.h"
#include "platform/line_failure_text.h"

namespace kalorvis {

// The steady clock is unaffected by changes to the system time, so differences between two calls
// are valid waits; a single value means nothing by itself.
std::int64_t SystemFetchTime::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemFetchTime::sleepMs(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

using Kind = LogFetchError::Kind;

[[noreturn]] void lineFailed(const SerialLine& line, const std::string& detail) {
    throw LogFetchError(Kind::LineFailed, "Łącze z rejestratorem na porcie " + line.portName() +
                                              " zawiodło: " + detail + ".");
}

// A device that went away is a failed line even when no call has thrown yet.
void checkLine(const SerialLine& line) {
    if (line.failed()) lineFailed(line, "urządzenie zniknęło");
}

void greet(SerialLine& line, FetchTime& time) {
    // Scratch state: writeCommand and readWord need one for the command and the received word, and
    // nothing of it outlives the greeting.
    DeviceState state;
    // Must precede the command, or an old byte still waiting could be read as half of the
    // acknowledgement.
    discardLeftovers(line);
    writeCommand(line, state, cmdHello);
    const std::int64_t deadline = time.nowMs() + kFetchAckWaitMs;
    while (line.inputCount() < 2 && time.nowMs() < deadline) {
        checkLine(line);
        time.sleepMs(kFetchPollMs);
    }
    // Tested before the read so that a vanished device is reported as LineFailed, not as
    // NoRecorder.
    checkLine(line);
    const bool whole = readWord(line, state);
    if (!whole) {
        throw LogFetchError(Kind::NoRecorder,
                            "Rejestrator nie odpowiedział na porcie " + line.portName() + ".");
    }
    if (state.RxWord != kAckWord) {
        throw LogFetchError(Kind::WrongAnswer,
                            "Na porcie " + line.portName() +
                                " przyszła błędna odpowiedź zamiast potwierdzenia rejestratora: "
                                "sprawdź, czy to port rejestratora.");
    }
}

FetchedLog collect(SerialLine& line, FetchTime& time) {
    FetchedLog log;
    LogTransferAssembler assembler;
    std::array<std::uint8_t, 256> buffer;
    // Starting the silence count here also covers a transfer that never begins.
    std::int64_t lastByteAt = time.nowMs();
    for (;;) {
        // What arrived is taken before a failed line is reported: a device
        // that went away right after the terminator must not cost the log.
        for (;;) {
            const std::size_t count = line.read(buffer.data(), buffer.size());
            if (count == 0) break;
            lastByteAt = time.nowMs();
            // The assembler stops at the terminator, so taken can be less than count; only the
            // taken bytes go into rawBytes.
            const std::size_t taken =
                assembler.feed(std::span<const std::uint8_t>(buffer.data(), count));
            log.rawBytes.insert(log.rawBytes.end(), buffer.begin(),
                                buffer.begin() + static_cast<std::ptrdiff_t>(taken));
            if (assembler.complete()) {
                log.transfer = assembler.transfer();
                return log;
            }
        }
        checkLine(line);
        // Measured from the last byte, not from the start: a long transfer may run on as long as
        // no gap reaches the limit.
        if (time.nowMs() - lastByteAt >= kDownloadSilenceMs) {
            const std::string port = line.portName();
            throw LogFetchError(Kind::Stalled,
                                assembler.empty()
                                    ? "Rejestrator na porcie " + port + " nie przysłał dziennika."
                                    : "Przesyłanie dziennika z portu " + port + " urwało się po " +
                                          std::to_string(assembler.bytesReceived()) + " bajtach.");
        }
        time.sleepMs(kFetchPollMs);
    }
}

}  // namespace

FetchedLog fetchLog(SerialLine& line, FetchTime& time) {
    try {
        greet(line, time);
        DeviceState state;
        writeCommand(line, state, cmdDownloadLog);
        return collect(line, time);
    } catch (const ComError& error) {
        // Only ComError is translated; a LogFetchError thrown by greet or collect passes through
        // with its own kind.
        throw LogFetchError(Kind::LineFailed, lineFailureSentence(error, line.portName()));
    }
}

}  // namespace kalorvis
