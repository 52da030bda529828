#include "report/log_start_year.h"

namespace kalorvis {

namespace {
constexpr int kLeapDayMonth = 2;
constexpr int kLeapDay = 29;
}  // namespace

bool isLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int leapDayYear(int year) {
    // At most seven steps back (1900 to 1896); year 0 is a leap year, so the
    // loop ends for any year not below it.
    while (year > 0 && !isLeapYear(year)) --year;
    return year;
}

int logStartYear(int startMonth, int startDay, const LocalDateTime& downloadDate) {
    const bool monthKnown = startMonth >= 1 && startMonth <= 12;
    const bool afterDownload = startMonth > downloadDate.month ||
                               (startMonth == downloadDate.month && startDay > downloadDate.day);
    const int year = monthKnown && afterDownload ? downloadDate.year - 1 : downloadDate.year;
    return startMonth == kLeapDayMonth && startDay == kLeapDay ? leapDayYear(year) : year;
}

}  // namespace kalorvis
