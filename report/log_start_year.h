#pragma once

#include "platform/clock.h"

namespace kalorvis {

// The year a log began in: the recorder sends no year. The log began at most
// a few days before the download, so a start date later in the calendar than
// the download date belongs to the year before (a log started on 28 December
// and downloaded on 2 January); otherwise it is the download's year. The
// report's header, the archive and everything that dates a log's rows use
// this one rule.
int logStartYear(int startMonth, int startDay, const LocalDateTime& downloadDate);

}  // namespace kalorvis
