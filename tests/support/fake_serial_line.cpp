/*
 * Holds incoming bytes in a queue that deliver fills and read drains, and hands each written byte
 * to a listener. The flags a test sets are checked at the start of each operation, before any
 * bytes move, except in clear.
 */
#include "tests/support/fake_serial_line.h"

#include <algorithm>

#include "platform/com_error.h"

namespace kalorvis::testing_support {

void FakeSerialLine::open() {
    ++openCalls;
    // Opening an open line is counted but keeps its queue and ignores failOpen.
    if (connected_) return;
    if (failOpen) throw ComError(com_message::kOpen, errorCode, portName_);
    connected_ = true;
    gone = false;
    input_.clear();
}

void FakeSerialLine::close() {
    connected_ = false;
    input_.clear();
}

std::size_t FakeSerialLine::write(const std::uint8_t* data, std::size_t count) {
    if (!connected_ || gone || failWrite) throw ComError(com_message::kWrite, errorCode);
    for (std::size_t i = 0; i < count; ++i) {
        written.push_back(data[i]);
        // The listener runs inside write, after the byte is recorded, so it may deliver a reply
        // before write returns.
        if (onWrite) onWrite(data[i]);
    }
    return count;
}

std::size_t FakeSerialLine::read(std::uint8_t* buffer, std::size_t count) {
    ++readCalls;
    if (!connected_ || failRead || (gone && input_.empty())) {
        throw ComError(com_message::kRead, errorCode);
    }
    // An empty queue on a working line gives 0, not an error.
    const std::size_t n = std::min(count, input_.size());
    std::copy_n(input_.begin(), n, buffer);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

void FakeSerialLine::clear(bool input, bool /*output*/) {
    ++clearCalls;
    if (!connected_) throw ComError(com_message::kPurge, errorCode);
    // As the real line: its own queue goes even when the system refuses.
    if (input) input_.clear();
    if (gone || failClear) throw ComError(com_message::kPurge, errorCode);
}

void FakeSerialLine::deliver(const std::vector<std::uint8_t>& bytes) {
    if (!connected_ || gone) return;
    input_.insert(input_.end(), bytes.begin(), bytes.end());
    const auto events = std::count(bytes.begin(), bytes.end(), kEventChar);
    for (std::ptrdiff_t i = 0; i < events; ++i) {
        // Bytes 9, 1, 9 give two calls; the second may find the queue already drained by the
        // first.
        if (rxFlag_) rxFlag_();
    }
}

}  // namespace kalorvis::testing_support
