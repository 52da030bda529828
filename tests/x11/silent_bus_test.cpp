// The real program on a real X server with a session bus that accepts
// connections and never answers (a socket nobody reads): its window still
// comes up promptly, and it says once why it goes on without the bus. The
// probe itself: a live bus answers, a missing one is told apart at once.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "platform/session_bus_probe.h"

namespace kalorvis {
namespace {

// A unix socket that takes connections into its queue and never reads them.
class SilentBus {
  public:
    explicit SilentBus(const QString& path) : path_(path.toStdString()) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, path_.c_str(), sizeof where.sun_path - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
              ::listen(fd_, 64) == 0;
    }
    ~SilentBus() {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }
    bool ok() const { return ok_; }
    std::string address() const { return "unix:path=" + path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool ok_ = false;
};

// Whether the process pid has a window on the X server.
bool hasWindow(qint64 pid) {
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)});
    if (!search.waitForFinished(10000)) return false;
    return !search.readAllStandardOutput().trimmed().isEmpty();
}

TEST(SessionBusProbe, ASilentBusIsToldApartFromAMissingOne) {
    QTemporaryDir dir;
    SilentBus silent(dir.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(silent.ok());
    const std::chrono::milliseconds shortWait(300);
    EXPECT_EQ(probeSessionBus(silent.address(), shortWait), SessionBusAnswer::Silent);
    EXPECT_EQ(probeSessionBus("unix:path=" + dir.filePath(QStringLiteral("none")).toStdString(),
                              shortWait),
              SessionBusAnswer::Absent);
    EXPECT_EQ(probeSessionBus("", shortWait), SessionBusAnswer::Absent);
    // Addresses it does not try are left to Qt.
    EXPECT_EQ(probeSessionBus("tcp:host=localhost,port=1", shortWait), SessionBusAnswer::Answered);
    // A real bus answers the greeting.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"),
                  QStringLiteral("--print-address")});
    if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "no dbus-daemon";
    while (!daemon.canReadLine() && daemon.waitForReadyRead(5000)) {
    }
    const std::string address = daemon.readLine().trimmed().toStdString();
    EXPECT_EQ(probeSessionBus(address, std::chrono::seconds(10)), SessionBusAnswer::Answered)
        << address;
    daemon.kill();
    daemon.waitForFinished(5000);
}

TEST(SilentSessionBus, TheProgramStillComesUpPromptly) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server: run through tests/x11/run_under_xvfb.sh";
    QTemporaryDir dir;
    SilentBus silent(dir.filePath(QStringLiteral("bus")));
    ASSERT_TRUE(silent.ok());
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromStdString(silent.address()));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("KALORVIS_COM1"), QStringLiteral("/nonexistent/port"));
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(KALORVIS_PROGRAM), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    // Qt's own calls to the bus wait 25 s each; a window within 20 s means
    // none of them was waited for (a loaded machine still makes it in time).
    QElapsedTimer clock;
    clock.start();
    bool shown = false;
    while (!shown && clock.elapsed() < 20000) {
        shown = hasWindow(program.processId());
        if (!shown) program.waitForFinished(200);
    }
    program.terminate();
    if (!program.waitForFinished(20000)) program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(shown) << "no window after " << clock.elapsed() << " ms";
    const QString err = QString::fromUtf8(program.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("szyna sesji D-Bus"))) << err.toStdString();
}

}  // namespace
}  // namespace kalorvis
