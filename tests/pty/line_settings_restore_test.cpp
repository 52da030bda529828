// The line leaves a terminal as it found it: whatever way the program lets
// the terminal go (closing, ending, switching to another port, an opening
// refused), its settings are those it had before. And the terminal the
// program was started from is refused outright.

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "platform/com_error.h"
#include "platform/com_port.h"
#include "tests/support/pty_pair.h"
#include "tests/support/thread_dispatcher.h"

namespace kalorvis {
namespace {

using testing_support::PtyPair;
using testing_support::ThreadUiDispatcher;

// The settings that matter to the next program on the terminal.
struct Settings {
    tcflag_t iflag = 0, oflag = 0, cflag = 0, lflag = 0;
    speed_t ispeed = 0, ospeed = 0;
    std::string cc;

    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << std::oct << "iflag " << s.iflag << " oflag " << s.oflag << " cflag " << s.cflag
               << " lflag " << s.lflag << std::dec << " speed " << s.ispeed << "/" << s.ospeed;
}

Settings settingsOf(const std::string& path) {
    Settings s;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
        return s;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        s = {tio.c_iflag,
             tio.c_oflag,
             tio.c_cflag,
             tio.c_lflag,
             ::cfgetispeed(&tio),
             ::cfgetospeed(&tio),
             std::string(tio.c_cc, tio.c_cc + NCCS)};
    }
    ::close(fd);
    return s;
}

// Gives the terminal the settings of an interactive shell's terminal:
// 38400 baud, canonical input with echo and signals, output processing.
void makeInteractive(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    ASSERT_EQ(::tcgetattr(fd, &tio), 0);
    tio.c_iflag = ICRNL | IXON | IUTF8;
    tio.c_oflag = OPOST | ONLCR;
    tio.c_cflag = (tio.c_cflag & ~CSIZE) | CS8 | CREAD | HUPCL;
    tio.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE;
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B38400);
    ::cfsetospeed(&tio, B38400);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
    ::close(fd);
}

struct LetGoCase {
    const char* name;
    // Opens the port on the first terminal and lets it go in its own way;
    // second is another terminal the program may switch to.
    std::function<void(ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair& second)> run;
};

class LineLetsGo : public ::testing::TestWithParam<LetGoCase> {};

TEST_P(LineLetsGo, PutsTheTerminalsSettingsBack) {
    PtyPair first, second;
    makeInteractive(first.slavePath());
    makeInteractive(second.slavePath());
    const Settings before = settingsOf(first.slavePath());
    const Settings secondBefore = settingsOf(second.slavePath());
    ASSERT_EQ(before.ispeed, static_cast<speed_t>(B38400));
    {
        ThreadUiDispatcher ui;
        GetParam().run(ui, first, second);
    }
    EXPECT_EQ(settingsOf(first.slavePath()), before);
    EXPECT_EQ(settingsOf(second.slavePath()), secondBefore);
}

// While the line is open the terminal is the recorder's: 4800 baud, raw.
void expectTakenOver(const std::string& path) {
    const Settings during = settingsOf(path);
    EXPECT_EQ(during.ispeed, static_cast<speed_t>(B4800));
    EXPECT_EQ(during.lflag & (ICANON | ECHO), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LineLetsGo,
    ::testing::Values(LetGoCase{"Closed",
                                [](ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair&) {
                                    ComPort port(first.slavePath(), ui);
                                    ui.runSync([&] { port.open(); });
                                    expectTakenOver(first.slavePath());
                                    ui.runSync([&] { port.close(); });
                                }},
                      LetGoCase{"ProgramEnds",
                                [](ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair&) {
                                    // The port is destroyed open, as at the program's end.
                                    auto port = std::make_unique<ComPort>(first.slavePath(), ui);
                                    ui.runSync([&] { port->open(); });
                                    expectTakenOver(first.slavePath());
                                    ui.runSync([&] { port.reset(); });
                                }},
                      LetGoCase{
                          "SwitchedToAnotherPort",
                          [](ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair& second) {
                              ComPort port(first.slavePath(), ui);
                              ui.runSync([&] { port.open(); });
                              // What the port picker does: close, rename, open again.
                              ui.runSync([&] {
                                  port.close();
                                  port.setPortName(second.slavePath());
                                  port.open();
                              });
                              EXPECT_EQ(settingsOf(first.slavePath()).ispeed,
                                        static_cast<speed_t>(B38400));
                              expectTakenOver(second.slavePath());
                              ui.runSync([&] { port.close(); });
                          }},
                      LetGoCase{"RefusedBecauseHeld",
                                [](ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair&) {
                                    ComPort holder(first.slavePath(), ui);
                                    ComPort refused(first.slavePath(), ui);
                                    ui.runSync([&] {
                                        holder.open();
                                        EXPECT_THROW(refused.open(), ComError);
                                    });
                                    // The refused opening left the holder's settings alone.
                                    expectTakenOver(first.slavePath());
                                    ui.runSync([&] { holder.close(); });
                                }},
                      LetGoCase{"ReopenedAfterAClose",
                                [](ThreadUiDispatcher& ui, const PtyPair& first, const PtyPair&) {
                                    // A second opening must save the original settings,
                                    // not those the first one left (there are none left).
                                    ComPort port(first.slavePath(), ui);
                                    ui.runSync([&] {
                                        port.open();
                                        port.close();
                                        port.open();
                                    });
                                    expectTakenOver(first.slavePath());
                                    ui.runSync([&] { port.close(); });
                                }}),
    [](const ::testing::TestParamInfo<LetGoCase>& p) { return p.param.name; });

// Exit codes of the child that plays a program started from a terminal.
enum ChildResult {
    kRefusedAsControllingTerminal = 0,
    kNoControllingTerminal = 10,
    kOpened = 11,
    kOtherError = 12,
    kSettingsChanged = 13,
};

// In a child process (a session of its own whose controlling terminal is the
// pseudo-terminal), opens path as the recorder's line.
int openFromAProgramOnTheTerminal(const std::string& terminal, const std::string& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setsid() < 0) ::_exit(kNoControllingTerminal);
        const int tty = ::open(terminal.c_str(), O_RDWR | O_CLOEXEC);
        if (tty < 0 || ::ioctl(tty, TIOCSCTTY, 0) != 0) ::_exit(kNoControllingTerminal);
        const Settings before = settingsOf(terminal);
        int result = kOtherError;
        {
            ThreadUiDispatcher ui;
            ComPort port(path, ui);
            try {
                port.open();
                result = kOpened;
            } catch (const ComError& e) {
                if (e.cause() == ComError::Cause::kControllingTerminal)
                    result = kRefusedAsControllingTerminal;
            }
        }
        if (result == kRefusedAsControllingTerminal && !(settingsOf(terminal) == before))
            result = kSettingsChanged;
        ::_exit(result);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(ControllingTerminal, IsRefusedByItsNameAndAsDevTtyAndLeftAlone) {
    for (const bool asDevTty : {false, true}) {
        PtyPair pty;
        makeInteractive(pty.slavePath());
        const std::string path = asDevTty ? "/dev/tty" : pty.slavePath();
        EXPECT_EQ(openFromAProgramOnTheTerminal(pty.slavePath(), path),
                  kRefusedAsControllingTerminal)
            << path;
    }
}

TEST(ControllingTerminal, AnotherTerminalIsStillALine) {
    PtyPair own, recorder;
    EXPECT_EQ(openFromAProgramOnTheTerminal(own.slavePath(), recorder.slavePath()), kOpened);
}

}  // namespace
}  // namespace kalorvis
