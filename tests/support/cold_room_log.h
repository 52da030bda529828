#pragma once

// A full, real-looking log for the chart's tests, benchmark and picture: a
// cold room kept at about 4 °C, its compressor cycling, the door opened now
// and then by day, and on the second evening a compressor fault that lets the
// room warm up for some hours before it is mended.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/device_state.h"
#include "platform/locale_info.h"
#include "report/report_renderer.h"

namespace kalorvis::testing_support {

// The log's start: 9 March, 9.40; the report is downloaded on 12 March.
inline constexpr int kColdRoomStartDay = 9;
inline constexpr int kColdRoomStartMonth = 3;
inline constexpr LocalDateTime kColdRoomDownload{2026, 3, 12, 8, 15, 0};

// The temperature word (tenths of a degree) of sample i (0-based).
inline std::int16_t coldRoomWord(int i) {
    const double hours = 9.0 + 40.0 / 60.0 + i / 6.0;  // since midnight of the first day
    const double hourOfDay = std::fmod(hours, 24.0);
    // The compressor's cycle: a slow sawtooth of about a degree, every 70 min.
    const double cycle = std::fmod(i + 3, 7.0) / 7.0;
    double degrees = 3.6 + 1.0 * cycle;
    // The door opened during working hours warms the air a little.
    if (hourOfDay >= 7.0 && hourOfDay < 16.0 && i % 9 == 4) degrees += 1.3;
    // The fault: from 18.00 on the second day the room warms towards the
    // corridor's 14 °C; mended at 23.30, it cools back within a few hours.
    const double faultStart = 24.0 + 18.0, mended = 24.0 + 23.5;
    if (hours >= faultStart && hours < mended) {
        degrees = 4.0 + 10.0 * (1.0 - std::exp(-(hours - faultStart) / 2.2));
    } else if (hours >= mended) {
        const double peak = 4.0 + 10.0 * (1.0 - std::exp(-(mended - faultStart) / 2.2));
        degrees += (peak - 4.0) * std::exp(-(hours - mended) / 1.1);
    }
    // A small, repeatable jitter of the sensor.
    const int jitter = static_cast<int>((i * 7919u) % 5u) - 2;
    return static_cast<std::int16_t>(std::lround(degrees * 10.0) + jitter);
}

// The device state after downloading that log: samples 1..count.
inline DeviceState coldRoomState(int count = 399) {
    DeviceState state;
    state.StartDay = kColdRoomStartDay;
    state.StartMonth = kColdRoomStartMonth;
    state.LogHour = 9;
    state.LogMinute = 40;
    int entry = SampleTable::kFirst;
    for (int i = 0; i < count; ++i) state.Samples[entry++] = wordToTemperature(coldRoomWord(i));
    state.Samples[entry] = wordToTemperature(LogTerminator);
    state.SampleEnd = static_cast<std::int16_t>(entry);
    state.LogReady = true;
    return state;
}

// The report pane's text of that log, lines ended by CR LF.
inline std::string coldRoomPaneText(const LocaleInfo& locale = LocaleInfo::polish(),
                                    int count = 399) {
    DeviceState state = coldRoomState(count);
    std::string text;
    for (const std::string& line : RenderLogReport(state, kColdRoomDownload, locale))
        text += line + "\r\n";
    return text;
}

}  // namespace kalorvis::testing_support
