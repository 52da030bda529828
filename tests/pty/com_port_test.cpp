/*
 * Drives ComPort over pseudo-terminals: the test plays the device on the master side while the
 * port holds the slave side, so real terminal settings, hang-ups and error codes are exercised
 * without hardware. Received bytes enter the port's input queue in the background, which is why
 * the tests poll inputCount() before they compare. Byte 9 is the event character: it makes the
 * port hand a task to the user-interface dispatcher. With QueuedUiDispatcher that task waits for
 * runPending(), so a test can act while it is pending; with ThreadUiDispatcher it runs on a
 * separate thread, and port calls go through runSync.
 */
#include "platform/com_port.h"

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <fcntl.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/com_error.h"
#include "tests/support/poll_until.h"
#include "tests/support/port_link.h"
#include "tests/support/pty_pair.h"
#include "tests/support/thread_dispatcher.h"

namespace kalorvis {
namespace {

using testing_support::pollUntil;
using testing_support::PortLink;
using testing_support::PtyPair;
using testing_support::QueuedUiDispatcher;
using testing_support::ThreadUiDispatcher;
using Bytes = std::vector<std::uint8_t>;

// Only ComError is turned into text; another exception type escapes and fails the test. The "(no
// error)" result doubles as a loop condition in the tests that repeat an operation until it fails.
template <typename Operation>
std::string errorText(Operation operation) {
    try {
        operation();
    } catch (const ComError& e) {
        return e.what();
    }
    return "(no error)";
}

// The 16 spare bytes keep the buffer non-empty when the queue is empty and leave room for bytes
// that arrive between the count and the read. The resize then cuts the result to what read()
// returned.
Bytes readAll(ComPort& port) {
    Bytes got(port.inputCount() + 16);
    got.resize(port.read(got.data(), got.size()));
    return got;
}

TEST(ComPortPath, Com1IsFirstSerialPortUnlessEnvironmentNamesAnother) {
    ::unsetenv("KALORVIS_COM1");
    // COM numbers start at one and ttyS numbers at zero, so COM3 becomes ttyS2. A name that is
    // already a device path comes back unchanged.
    EXPECT_EQ(ComPort::devicePathFor("COM1"), "/dev/ttyS0");
    EXPECT_EQ(ComPort::devicePathFor("COM3"), "/dev/ttyS2");
    EXPECT_EQ(ComPort::devicePathFor("/dev/ttyUSB0"), "/dev/ttyUSB0");
    ::setenv("KALORVIS_COM1", "/dev/pts/77", 1);
    EXPECT_EQ(ComPort::devicePathFor("COM1"), "/dev/pts/77");
    ::unsetenv("KALORVIS_COM1");
}

TEST(ComPortOpen, MissingDeviceFailsWithFileNotFoundAndStaysClosed) {
    QueuedUiDispatcher ui;
    ComPort port("/dev/kalorvis-no-such-port", ui);
    EXPECT_EQ(errorText([&] { port.open(); }), "Unable to open com port (win error code: 2)");
    EXPECT_FALSE(port.connected());
}

TEST(ComPortOpen, NonTerminalDeviceIsRefused) {
    QueuedUiDispatcher ui;
    // /dev/null opens without trouble but has no terminal settings, so the failure has to come
    // from the terminal calls, as ENOTTY, and the port must not stay open after it.
    ComPort port("/dev/null", ui);
    EXPECT_EQ(errorText([&] { port.open(); }),
              "Unable to open com port (win error code: " + std::to_string(ENOTTY) + ")");
    EXPECT_FALSE(port.connected());
}

TEST(ComPortOpen, EnvironmentVariableRedirectsCom1) {
    PtyPair pty;
    ::setenv("KALORVIS_COM1", pty.slavePath().c_str(), 1);
    QueuedUiDispatcher ui;
    ComPort port("COM1", ui);
    // The variable stays set until this call returns, so the test holds whether the name is
    // resolved at construction or at opening.
    port.open();
    ::unsetenv("KALORVIS_COM1");
    EXPECT_TRUE(port.connected());
}

// Exclusive mode (TIOCEXCL) does not stop a privileged process, so the refusal expected here needs
// a hold that also binds root. EWOULDBLOCK is what a non-blocking flock reports when another
// descriptor has the lock.
TEST(ComPortOpen, SecondOpenOfAHeldPortFailsEvenAsRoot) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort first(pty.slavePath(), ui);
    ComPort second(pty.slavePath(), ui);
    first.open();
    EXPECT_EQ(errorText([&] { second.open(); }),
              "Unable to open com port (win error code: " + std::to_string(EWOULDBLOCK) + ")");
    EXPECT_FALSE(second.connected());

    // The first line is untouched by the refused attempt.
    const std::uint8_t byte = 3;
    first.write(&byte, 1);
    EXPECT_EQ(pty.receive(1), Bytes{3});

    // Closing must release the hold, and the refused attempt must have left the second port fit to
    // open later.
    first.close();
    second.open();
    EXPECT_TRUE(second.connected());
}

TEST(ComPortOpen, SetsRawEightBitLineAt4800WithoutFlowControl) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();

    // The test's own descriptor shares the terminal's settings.
    const int fd = ::open(pty.slavePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);  // root passes TIOCEXCL
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    ::close(fd);
    EXPECT_EQ(::cfgetispeed(&tio), static_cast<speed_t>(B4800));
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B4800));
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // The data is binary, so input translation would damage it: ICRNL turns 0x0D into 0x0A, ISTRIP
    // clears the top bit, and IXON swallows 0x11 and 0x13 as flow control.
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | INPCK), 0u);
    // ICANON would hold bytes back until a line end, ECHO would send them back to the device, and
    // ISIG would by default treat a received 0x03 as an interrupt instead of data.
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // Output processing could expand an outgoing 0x0A to CR LF.
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST(ComPortClosed, EveryTransferOperationFailsWithItsOwnMessage) {
    QueuedUiDispatcher ui;
    ComPort port("/dev/kalorvis-no-such-port", ui);
    // The port is closed because an opening failed, so this also covers what a failed open()
    // leaves behind.
    EXPECT_THROW(port.open(), ComError);
    const std::string code = " (win error code: " + std::to_string(EBADF) + ")";
    std::uint8_t byte = 3;
    EXPECT_EQ(errorText([&] { port.write(&byte, 1); }), "WriteFile function failed" + code);
    EXPECT_EQ(errorText([&] { port.read(&byte, 1); }), "ReadFile function failed" + code);
    EXPECT_EQ(errorText([&] { port.clear(true, true); }), "PurgeComm function failed" + code);
    // Asking for the count on a closed line gives zero and does not throw, unlike the three
    // operations above.
    EXPECT_EQ(port.inputCount(), 0u);
    port.close();  // nothing to do on a closed line
}

TEST(ComPortTransfer, WriteSendsBytesAndReadReturnsWhatArrivedLeavingTheRest) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();

    const Bytes command{1, 2, 3, 0};
    EXPECT_EQ(port.write(command.data(), command.size()), 4u);
    EXPECT_EQ(pty.receive(4), command);

    // The marker values show which elements a read wrote; those past the returned count must keep
    // their old contents.
    std::uint8_t buffer[4] = {0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(port.read(buffer, 4), 0u);  // nothing arrived yet
    pty.send({0x11, 0x00, 0x22});
    // read() does not wait for data, so all three bytes must be queued before the partial reads
    // begin.
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == 3; }));
    EXPECT_EQ(port.read(buffer, 2), 2u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x11, 0x00, 0xCC, 0xDD}));
    // Four bytes are asked for but one is left, so only buffer[0] changes; the 0x00 after it is
    // from the previous read.
    EXPECT_EQ(port.read(buffer, 4), 1u);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0x22, 0x00, 0xCC, 0xDD}));
}

TEST(ComPortTransfer, ClearingInputDiscardsWaitingBytesOnly) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    pty.send({5, 6, 7});
    // A byte still on its way would arrive after the clearing and spoil the zero count, so the
    // test waits for all three first.
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == 3; }));
    port.clear(true, true);
    EXPECT_EQ(port.inputCount(), 0u);
    pty.send({8});
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == 1; }));
    EXPECT_EQ(readAll(port), Bytes{8});
}

// The i / 251 term breaks the 256-byte period that i * 7 alone would have, so a lost or repeated
// block of 256 shows up: byte 0 is 0, while byte 256 is (1792 + 1) & 0xFF = 1.
Bytes pattern(std::size_t count) {
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

TEST(ComPortQueue, KeepsEveryByteBeyondTheNominalQueueSize) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    const Bytes sent = pattern(5000);
    pty.send(sent);
    // Nothing is read until the count reaches 5000, so the queue itself has to hold them all.
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == sent.size(); }));
    EXPECT_EQ(readAll(port), sent);
}

TEST(ComPortQueue, FullQueueHoldsBackTheDeviceWithoutLosingBytes) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    // Three times the limit plus a remainder makes the queue fill repeatedly and end on a partial
    // load. The sender needs its own thread because sending may stall until this thread drains the
    // queue.
    const Bytes sent = pattern(ComPort::kInputQueueLimit * 3 + 123);
    std::thread sender([&] { pty.send(sent); });

    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == ComPort::kInputQueueLimit; }));
    Bytes got;
    ASSERT_TRUE(pollUntil(
        [&] {
            // Each read makes room, which must set the held-back reception going again; the pieces
            // are joined in order for the final comparison.
            const Bytes part = readAll(port);
            got.insert(got.end(), part.begin(), part.end());
            return got.size() >= sent.size();
        },
        std::chrono::milliseconds(20000)));
    sender.join();
    EXPECT_EQ(got, sent);
}

TEST(ComPortEvents, EachEventCharacterIsHandedToTheUiThreadInOrder) {
    PtyPair pty;
    ThreadUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    std::vector<Bytes> seen;
    std::atomic<int> calls{0};
    bool allOnUiThread = true;
    ui.runSync([&] {
        port.setRxFlagHandler([&] {
            allOnUiThread = allOnUiThread && ui.onUiThread();
            seen.push_back(readAll(port));
            // The counter is raised last. It is atomic, so once the test sees 3, the plain writes
            // to seen and allOnUiThread are visible to it too.
            ++calls;
        });
        port.open();
    });

    // Three 9s give three events, although all the bytes are sent at once. The final 'D' follows
    // the last event character, so it raises none and is fetched by polling.
    pty.send({'A', 9, 'B', 'C', 9, 9, 'D'});
    ASSERT_TRUE(pollUntil([&] { return calls.load() == 3; }));
    Bytes rest;
    ASSERT_TRUE(pollUntil([&] {
        ui.runSync([&] { rest = readAll(port); });
        return !rest.empty();
    }));
    ui.runSync([&] { port.close(); });

    EXPECT_TRUE(allOnUiThread);
    // Each handler sees the queue up to its own event character.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Bytes{'A', 9}));
    EXPECT_EQ(seen[1], (Bytes{'B', 'C', 9}));
    EXPECT_EQ(seen[2], Bytes{9});
    EXPECT_EQ(rest, Bytes{'D'});
}

TEST(ComPortEvents, CloseWithAHandOverPendingReturnsAndTheLateTaskDoesNothing) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    int calls = 0;
    port.setRxFlagHandler([&] { ++calls; });
    port.open();
    pty.send({9, 9});
    // Two event characters were sent but one task is pending: the second is not handed over until
    // the first has been handled.
    ASSERT_TRUE(pollUntil([&] { return ui.pending() == 1; }));

    port.close();  // the monitor is waiting for the handler: must not hang
    EXPECT_FALSE(port.connected());
    // The task is still in the dispatcher's queue and does run, but it must notice that its
    // opening is over and leave the handler uncalled.
    EXPECT_EQ(ui.runPending(), 1u);
    EXPECT_EQ(calls, 0);

    // A fresh opening raises events again.
    port.open();
    pty.send({9});
    ASSERT_TRUE(pollUntil([&] { return ui.pending() == 1; }));
    ui.runPending();
    EXPECT_EQ(calls, 1);
}

TEST(ComPortEvents, HandlerMayCloseTheLine) {
    PtyPair pty;
    ThreadUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    std::atomic<int> calls{0};
    ui.runSync([&] {
        port.setRxFlagHandler([&] {
            ++calls;
            // This closes the line from inside the handler the monitor is waiting for, so close()
            // must not wait in turn for the handler to return.
            port.close();
        });
        port.open();
    });
    pty.send({9, 9, 9});
    ASSERT_TRUE(pollUntil([&] {
        bool open = true;
        ui.runSync([&] { open = port.connected(); });
        return !open;
    }));
    // Leaves time for the two remaining event characters to cause a wrong second call.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(calls.load(), 1);
}

TEST(ComPortVanished, DeliversWhatArrivedThenEveryOperationFailsWithoutHanging) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    pty.send({0x03, 0x00});
    // The bytes must be in the port's own queue before the hang-up, since what the terminal still
    // holds may be lost with it.
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == 2; }));
    pty.closeSlave();
    pty.closeMaster();

    std::uint8_t buffer[4] = {};
    std::string readError;
    // The first read can succeed with the two queued bytes; the error is due only once they have
    // been delivered, so reading goes on until it appears.
    ASSERT_TRUE(pollUntil([&] {
        readError = errorText([&] { port.read(buffer, 4); });
        return readError != "(no error)";
    }));
    EXPECT_EQ(buffer[0], 0x03);  // the bytes that came before are not lost
    const std::string code = " (win error code: " + std::to_string(EIO) + ")";
    EXPECT_EQ(readError, "ReadFile function failed" + code);
    const std::uint8_t byte = 2;
    EXPECT_EQ(errorText([&] { port.write(&byte, 1); }), "WriteFile function failed" + code);
    EXPECT_EQ(errorText([&] { port.clear(true, true); }), "PurgeComm function failed" + code);
    EXPECT_TRUE(port.connected());  // still open until the program closes it
    EXPECT_TRUE(port.failed());
    port.close();
    EXPECT_FALSE(port.connected());
    EXPECT_FALSE(port.failed());
}

TEST(ComPortVanished, RefusedClearingStillEmptiesTheQueue) {
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    pty.send({0x55, 0x66, 0x77});
    ASSERT_TRUE(pollUntil([&] { return port.inputCount() == 3; }));
    pty.closeSlave();
    pty.closeMaster();
    // Clearing must be tried after the failure is noticed; before that it could succeed and prove
    // nothing.
    ASSERT_TRUE(pollUntil([&] { return port.failed(); }));

    const std::string code = " (win error code: " + std::to_string(EIO) + ")";
    EXPECT_EQ(errorText([&] { port.clear(true, false); }), "PurgeComm function failed" + code);
    // Nothing of the old bytes waits to fail the next request again.
    EXPECT_EQ(port.inputCount(), 0u);
    std::uint8_t byte = 0;
    EXPECT_EQ(errorText([&] { port.read(&byte, 1); }), "ReadFile function failed" + code);
}

// Descriptors of this process open on the device at path.
int descriptorsOpenOn(const std::string& path) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        // An entry that vanishes while it is being read sets error and is skipped. Linux adds "
        // (deleted)" to the link target once the device name is gone, and such a descriptor still
        // counts.
        if (!error && (target == path || target == path + " (deleted)")) ++count;
    }
    return count;
}

TEST(ComPortVanished, VanishedDeviceIsLetGoWithoutWaitingForTheProgram) {
    // A USB adapter keeps its name only while no descriptor holds the old one.
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    pty.closeSlave();
    // With the test's own slave descriptor closed, the one left is the port's.
    ASSERT_EQ(descriptorsOpenOn(pty.slavePath()), 1);
    pty.closeMaster();
    ASSERT_TRUE(pollUntil([&] { return port.failed() && ui.pending() > 0; }));
    ui.runPending();  // the user-interface thread's next turn
    // The descriptor is released by the task that just ran, yet the port goes on reporting
    // connected and failed until close() is called.
    EXPECT_EQ(descriptorsOpenOn(pty.slavePath()), 0);
    EXPECT_TRUE(port.connected());
    EXPECT_TRUE(port.failed());
    port.close();
    EXPECT_FALSE(port.connected());
}

TEST(ComPortReopen, OpensTheDeviceBackAtTheSamePathAgainAndAgain) {
    PortLink link;
    ThreadUiDispatcher ui;
    ComPort port(link.path(), ui);
    std::atomic<int> events{0};
    // The handler is set once and must survive all the closings and openings below.
    ui.runSync([&] { port.setRxFlagHandler([&] { ++events; }); });
    const std::string missing =
        "Unable to open com port (win error code: " + std::to_string(ENOENT) + ")";

    for (int round = 1; round <= 8; ++round) {
        PtyPair pty;
        link.pointTo(pty.slavePath());
        ui.runSync([&] {
            if (port.connected()) port.close();
            port.open();
        });
        const std::uint8_t hello = 3;
        ui.runSync([&] { port.write(&hello, 1); });
        EXPECT_EQ(pty.receive(1), Bytes{3}) << round;
        pty.send({0x21, 9});
        // The total must equal the round number, so an opening that raised no event would leave
        // the count behind and time out.
        ASSERT_TRUE(pollUntil([&] { return events.load() == round; })) << round;

        // The device goes; its link with it. Opening again fails cleanly.
        pty.closeSlave();
        pty.closeMaster();
        link.remove();
        bool failed = false;
        ASSERT_TRUE(pollUntil([&] {
            ui.runSync([&] { failed = port.failed(); });
            return failed;
        }));
        std::string error;
        ui.runSync([&] {
            // A failed port still counts as connected, so it is closed before the new attempt,
            // which then finds no link and reports ENOENT.
            port.close();
            error = errorText([&] { port.open(); });
        });
        EXPECT_EQ(error, missing) << round;
    }
    ui.runSync([&] { EXPECT_FALSE(port.connected()); });
}

TEST(ComPortWrite, LineThatTakesNoMoreDataFailsInsteadOfBlocking) {
    PtyPair pty;  // nobody reads the master side
    QueuedUiDispatcher ui;
    ComPort port(pty.slavePath(), ui);
    port.open();
    const std::uint8_t byte = 0x55;
    std::string error = "(no error)";
    // With no reader the terminal's buffer fills after a finite number of bytes, and the next
    // write must give up with ETIMEDOUT. The bound only keeps the test from running for ever.
    for (int i = 0; i < 4'000'000 && error == "(no error)"; ++i) {
        error = errorText([&] { port.write(&byte, 1); });
    }
    EXPECT_EQ(error,
              "WriteFile function failed (win error code: " + std::to_string(ETIMEDOUT) + ")");
}

}  // namespace
}  // namespace kalorvis
