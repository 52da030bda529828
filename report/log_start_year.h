#pragma once

#include "platform/clock.h"

namespace kalorvis {

// The year a log began in: the recorder sends no year. The log began at most
// a few days before the download, so a start date later in the calendar than
// the download date belongs to the year before (a log started on 28 December
// and downloaded on 2 January); otherwise it is the download's year. A start
// on 29 February can only have been in a leap year: it takes the latest leap
// year not after the year that rule gives (2024 for a download in 2026). The
// report's header, the archive and everything that dates a log's rows use
// this one rule.
int logStartYear(int startMonth, int startDay, const LocalDateTime& downloadDate);

// The year of a 29 February written with year: year itself when it is a leap
// year, else the latest leap year before it. A report written before this
// rule may hold "29 luty 2026"; reading it back gives 29 February 2024.
int leapDayYear(int year);

bool isLeapYear(int year);

}  // namespace kalorvis
