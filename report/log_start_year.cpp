#include "report/log_start_year.h"

namespace kalorvis {

int logStartYear(int startMonth, int startDay, const LocalDateTime& downloadDate) {
    const bool monthKnown = startMonth >= 1 && startMonth <= 12;
    const bool afterDownload = startMonth > downloadDate.month ||
                               (startMonth == downloadDate.month && startDay > downloadDate.day);
    return monthKnown && afterDownload ? downloadDate.year - 1 : downloadDate.year;
}

}  // namespace kalorvis
