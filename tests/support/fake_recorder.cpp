/*
 * Turns each byte the program writes into a timed reply: the line's hook calls answer, the model
 * decides what to say, and send queues the bytes on virtual time for delivery to the line. Live
 * logging and unasked bursts are two further chains, each of which schedules its next step from
 * inside the current one. The scheduled callbacks capture this object, so it and the line must
 * outlive any that may still run.
 */
#include "tests/support/fake_recorder.h"

#include <algorithm>

namespace kalorvis::testing_support {

namespace {

// The recorder the tests meet unless they say otherwise: 27.0 degrees live,
// a log of two samples from 15 March, 14:40.
emu::RecorderBehaviour defaultBehaviour() {
    emu::RecorderBehaviour behaviour;
    behaviour.temperatureTenths = 270;
    behaviour.logStart = {3, 15, 14, 40};
    behaviour.samples = {227, 226};
    return behaviour;
}

}  // namespace

std::vector<std::uint8_t> logTransferBytes(std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                           std::uint8_t minute,
                                           const std::vector<std::int16_t>& samples) {
    emu::RecorderBehaviour behaviour;
    behaviour.logStart = {month, day, hour, minute};
    behaviour.samples = samples;
    return emu::logTransferBytes(behaviour);
}

FakeRecorder::FakeRecorder(VirtualTime& time, FakeSerialLine& line)
    : time_(time), line_(line), model_(defaultBehaviour()) {
    line_.onWrite = [this](std::uint8_t command) { answer(command); };
}

void FakeRecorder::setFault(emu::Fault fault) {
    model_.setFault(fault);
    // The flag keeps a single burst chain: setting the fault again while one runs adds no second.
    // Clearing the fault leaves the pending step in place, and sendUnasked ends the chain when
    // that falls due.
    if (model_.sendsUnasked() && !unaskedRunning_) {
        unaskedRunning_ = true;
        time_.after(model_.unaskedEvery().count(), [this] { sendUnasked(0); });
    }
}

void FakeRecorder::setTemperature(std::int16_t tenths) {
    model_.setTemperatureTenths(tenths);
    // A replacement wins over the model in answer, so one left here would hide the new
    // temperature.
    temperatureReply.reset();
}

void FakeRecorder::logLive(const emu::LiveLog& live) {
    model_.setLiveLog(live);
    liveStartMs_ = time_.now();
    ++liveGeneration_;  // a clock started before stops scheduling
    if (live.on) scheduleNextSample();
}

void FakeRecorder::scheduleNextSample() {
    // Due times count from the live start, not from the previous sample, so waits don't drift:
    // start 1000, due 500, now 1200 gives a wait of 300 ms.
    const std::int64_t due = liveStartMs_ + model_.nextSampleDue().count();
    time_.after(due - time_.now(), [this, generation = liveGeneration_] {
        // Pending callbacks are not cancelled; one from an earlier logLive call, even a call that
        // switched logging off, ends here without rescheduling.
        if (generation != liveGeneration_) return;
        model_.runClock(std::chrono::milliseconds(time_.now() - liveStartMs_));
        scheduleNextSample();
    });
}

void FakeRecorder::answer(std::uint8_t command) {
    if (!present) return;
    // The model is asked even when a test's own bytes will be sent, because the kind of reply
    // selects the delay and the replacement.
    const emu::Answer answer = model_.answer(command);
    std::int64_t delayMs = 0;
    const std::optional<std::vector<std::uint8_t>>* replacement = nullptr;
    switch (answer.reply) {
        case emu::Reply::Ack:
            delayMs = ackDelayMs;
            replacement = &ackReply;
            break;
        case emu::Reply::Temperature:
            delayMs = temperatureDelayMs;
            replacement = &temperatureReply;
            break;
        case emu::Reply::Log:
            if (!answersDownload) return;
            delayMs = logDelayMs;
            replacement = &logTransfer;
            break;
        case emu::Reply::Unknown:
            return;
    }
    const bool chunked = answer.reply == emu::Reply::Log;
    // A replacement that is set but empty still counts, and send then drops it, giving silence.
    // This path returns early, so the model's hang-up is skipped too.
    if (replacement->has_value()) {
        if (chunked) {
            sendInChunks(delayMs, **replacement);
        } else {
            send(delayMs, **replacement);
        }
        return;
    }

    std::int64_t lastMs = delayMs;
    for (const emu::Piece& piece : answer.pieces) {
        // Each piece is timed from the reply's delay, not from the piece before: delay 200 and
        // offset 50 give 250.
        const std::int64_t at = delayMs + piece.after.count();
        if (chunked) {
            lastMs = std::max(lastMs, sendInChunks(at, piece.bytes));
        } else {
            send(at, piece.bytes);
            lastMs = std::max(lastMs, at);
        }
    }
    if (answer.hangUpAfter) {
        // Due with the last piece and scheduled after it: the bytes arrive,
        // then the line fails from then on, as a pulled cable makes it.
        time_.after(lastMs, [this] {
            line_.failRead = true;
            line_.failWrite = true;
            line_.failClear = true;
        });
    }
}

std::int64_t FakeRecorder::sendInChunks(std::int64_t delayMs,
                                        const std::vector<std::uint8_t>& bytes) {
    if (logChunkBytes == 0) {
        send(delayMs, bytes);
        return delayMs;
    }
    std::int64_t lastMs = delayMs;
    // Ten bytes in chunks of 4, from 200 ms and spaced by 20, go as 4, 4 and 2 bytes at 200, 220
    // and 240; 240 is returned.
    for (std::size_t at = 0; at < bytes.size(); at += logChunkBytes) {
        const std::size_t end = std::min(bytes.size(), at + logChunkBytes);
        send(delayMs, {bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end)});
        lastMs = delayMs;
        delayMs += logChunkSpacingMs;
    }
    return lastMs;
}

void FakeRecorder::send(std::int64_t delayMs, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    time_.after(delayMs, [this, bytes = std::move(bytes)] { line_.deliver(bytes); });
}

void FakeRecorder::sendUnasked(int number) {
    if (!model_.sendsUnasked()) {
        unaskedRunning_ = false;
        return;
    }
    // An absent recorder skips the burst but the numbering and the schedule go on.
    if (present) line_.deliver(model_.unaskedBurst(number));
    time_.after(model_.unaskedEvery().count(), [this, number] { sendUnasked(number + 1); });
}

}  // namespace kalorvis::testing_support
