#pragma once

#include <QEventLoop>
#include <QTimer>
#include <chrono>

namespace kalorvis::testing_support {

// Runs the real event loop until condition holds or the deadline passes;
// whether it holds in the end.
template <typename Condition>
bool runUntil(Condition condition,
              std::chrono::milliseconds deadline = std::chrono::milliseconds(8000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

}  // namespace kalorvis::testing_support
