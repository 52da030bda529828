#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/temperature.h"
#include "report/cp1250.h"

namespace kalorvis::testing_support {

// A log transfer as the recorder sends it: start month, day, hour, minute and
// the samples in tenths.
inline LogTransfer transferFrom(int month, int day, int hour, int minute,
                                std::vector<std::int16_t> tenths) {
    LogTransfer transfer;
    transfer.month = static_cast<std::uint8_t>(month);
    transfer.day = static_cast<std::uint8_t>(day);
    transfer.hour = static_cast<std::uint8_t>(hour);
    transfer.minute = static_cast<std::uint8_t>(minute);
    transfer.samples = std::move(tenths);
    return transfer;
}

// Raw bytes standing for a transfer (the archive keeps them as given).
inline std::vector<std::uint8_t> rawBytesOf(const LogTransfer& transfer) {
    std::vector<std::uint8_t> bytes = {transfer.month, transfer.day, transfer.hour,
                                       transfer.minute};
    for (const std::int16_t word : transfer.samples) {
        bytes.push_back(static_cast<std::uint8_t>(word & 0xff));
        bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xff));
    }
    return bytes;
}

// A download taken on the given local date.
inline DownloadContext downloadedOn(int year, int month, int day,
                                    std::int64_t takenAtUtc = 1'700'000'000,
                                    std::string port = "/dev/ttyUSB0") {
    DownloadContext context;
    context.takenAtUtc = takenAtUtc;
    context.localYear = year;
    context.localMonth = month;
    context.localDay = day;
    context.port = std::move(port);
    return context;
}

// One row of a saved report: "         9.40                 21,5 °C".
inline std::string reportRow(int hour, int minute, std::int32_t tenths) {
    std::string row = "         " + std::to_string(hour) + "." +
                      (minute == 0 ? std::string("00") : std::to_string(minute));
    row += hour <= 9 ? "                 " : "                ";
    row += temperatureText(static_cast<TempValue>(tenths) * 1000, ",") + " °C";
    return row;
}

// A saved report file's bytes (Windows-1250, CR LF) with the given start line
// ("6 październik 2024" or "6 10 2024") and rows.
inline std::string reportFileBytes(const std::string& startLine,
                                   const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {
        "Data pobrania: ",
        "07 październik 2024",
        "  ",
        "Data rozpoczecia rejestracji: ",
        startLine,
        "  ",
        "    ----------------------------------------------",
        "    |  Godzina   |   Temperatura   |",
        "    ----------------------------------------------",
    };
    lines.insert(lines.end(), rows.begin(), rows.end());
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return utf8ToCp1250(text);
}

// Ten-minute rows from hour:minute on, one per value.
inline std::vector<std::string> reportRows(int hour, int minute,
                                           const std::vector<std::int32_t>& tenths) {
    std::vector<std::string> rows;
    for (const std::int32_t value : tenths) {
        rows.push_back(reportRow(hour, minute, value));
        minute += 10;
        if (minute >= 60) {
            minute -= 60;
            hour = (hour + 1) % 24;
        }
    }
    return rows;
}

}  // namespace kalorvis::testing_support
