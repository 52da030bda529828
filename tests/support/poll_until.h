#pragma once

#include <chrono>
#include <thread>

namespace kalorvis::testing_support {

// Polls condition every few milliseconds until it holds or the deadline ends.
// The deadline is generous so slow machines pass; the normal case is fast.
template <typename Condition>
bool pollUntil(Condition condition,
               std::chrono::milliseconds deadline = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kalorvis::testing_support
