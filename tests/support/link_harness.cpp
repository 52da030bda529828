/*
 * Routes both timers' ticks and the line's received-flag event through run, which stores a
 * ComError's text and returns, so virtual time can go on; other exceptions still reach the test.
 */
#include "tests/support/link_harness.h"

#include "platform/com_error.h"

namespace kalorvis::testing_support {

LinkHarness::LinkHarness() {
    timer2.onTick([this] { run([this] { link.Timer2Timer(); }); });
    timer4.onTick([this] { run([this] { link.Timer4Timer(); }); });
    line.setRxFlagHandler([this] { run([this] { link.ComPort1RxFlag(); }); });
}

void LinkHarness::run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ComError& e) {
        errors.push_back(e.what());
    }
}

void LinkHarness::startAndSettle() {
    start();
    time.advanceBy(2000);
}

}  // namespace kalorvis::testing_support
