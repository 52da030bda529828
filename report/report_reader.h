#pragma once

#include <string_view>
#include <vector>

#include "model/temperature.h"
#include "model/wall_time.h"

namespace kalorvis {

// One sample of a log with its full date and time.
struct DatedSample {
    SampleTime time;
    TempValue temperature = 0;

    bool operator==(const DatedSample&) const = default;
};

// Reads a log back from the report pane's text (UTF-8, any line breaks).
//
// The start date is the line under "Data rozpoczecia rejestracji:": day,
// month and year, the month by its number or its Polish name (the standalone
// form the report writes, or the genitive form; letters in either case, with
// or without the diacritics). A row is the time H.MM as the report writes it
// (the minute in decimal, "00" for a whole hour), spaces, the temperature with
// the decimal separator given (a comma or a full stop is taken as well) and
// " °C". The first row is on the start date; whenever a row's time of day is
// not later than the row before it, the date moves on one day.
//
// Lines that do not parse are skipped, so a report edited by hand still
// reads. Rows before any start date, or under a start date that is not a
// real calendar date, cannot be dated and are skipped too.
std::vector<DatedSample> readLogReport(std::string_view paneText,
                                       std::string_view decimalSeparator);

}  // namespace kalorvis
