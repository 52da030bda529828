/*
 * Installs handlers for SIGTERM and SIGINT that set a flag and wake the event loop through a
 * non-blocking pipe. The pipe and the flag are file-wide, because a plain signal handler is given
 * no object to reach them through.
 */
#include "app/shell/quit_on_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace kalorvis {

namespace {
int pipeFds[2] = {-1, -1};
std::atomic<bool> gotSignal{false};

extern "C" void onTerminationSignal(int) {
    gotSignal = true;
    const char byte = 1;
    // Nothing else is safe here; a full pipe already holds a wake-up.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
}
}  // namespace

QuitOnSignal::QuitOnSignal(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), onSignal_(std::move(onSignal)) {
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Drains the pipe, so signals already waiting in it lead to one callback; the non-blocking
        // read ends the loop when nothing is left.
        while (::read(pipeFds[0], buffer, sizeof buffer) > 0) {
        }
        if (onSignal_) onSignal_();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
    // The default handling returns before the pipe closes, so a later signal does not write to a
    // closed descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete notifier_;
    notifier_ = nullptr;
    for (int& fd : pipeFds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

bool QuitOnSignal::signalled() {
    return gotSignal;
}

}  // namespace kalorvis
