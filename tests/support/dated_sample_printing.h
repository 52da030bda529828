#pragma once

// How tests print a log's samples when an expectation fails.

#include <cstdio>
#include <ostream>

#include "model/temperature.h"
#include "model/wall_time.h"
#include "report/report_reader.h"

namespace kalorvis {

inline void PrintTo(const SampleTime& t, std::ostream* out) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    *out << buffer;
}

inline void PrintTo(const DatedSample& s, std::ostream* out) {
    PrintTo(s.time, out);
    *out << " " << temperatureText(s.temperature, ".");
}

}  // namespace kalorvis
