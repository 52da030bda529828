#include "tools/recorder_model.h"

namespace kalorvis::emu {

std::vector<std::uint8_t> Answer::bytes() const {
    std::vector<std::uint8_t> all;
    for (const Piece& piece : pieces) all.insert(all.end(), piece.bytes.begin(), piece.bytes.end());
    return all;
}

std::vector<std::uint8_t> wordBytes(std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

std::vector<std::uint8_t> logTransferBytes(const RecorderBehaviour& behaviour) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(6 + 2 * behaviour.samples.size());
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.month));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.day));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.hour));
    bytes.push_back(static_cast<std::uint8_t>(behaviour.logStart.minute));
    for (const std::int16_t sample : behaviour.samples) {
        const auto word = wordBytes(sample);
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    const auto end = wordBytes(kTerminatorWord);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

Answer RecorderModel::answer(std::uint8_t command) const {
    const Fault fault = behaviour_.fault;
    Answer answer;
    std::vector<std::uint8_t> bytes;
    switch (command) {
        case kCommandHello:
            answer.reply = Reply::Ack;
            bytes = wordBytes(fault == Fault::NoAck ? kWrongAckWord : kAckWord);
            break;
        case kCommandMeasure:
            answer.reply = Reply::Temperature;
            bytes = wordBytes(behaviour_.temperatureTenths);
            break;
        case kCommandLog:
            answer.reply = Reply::Log;
            bytes = logTransferBytes(behaviour_);
            if (fault == Fault::HangupDuringLog) {
                bytes.resize(bytes.size() / 2);
                answer.hangUpAfter = true;
            }
            break;
        default:
            return answer;
    }
    if (fault == Fault::Silent) return answer;
    if (fault == Fault::Short) bytes.resize(1);
    const auto after = fault == Fault::Late ? behaviour_.lateBy : std::chrono::milliseconds(0);
    answer.pieces.push_back({after, std::move(bytes)});
    return answer;
}

std::vector<std::uint8_t> RecorderModel::unaskedBurst(int number) const {
    // Two event characters, one of them first, so that the program meets
    // TABs with no transfer asked for and none that completes one.
    return {9, static_cast<std::uint8_t>(0x30 + number % 64), 0x00, 9, 0xA5};
}

}  // namespace kalorvis::emu
