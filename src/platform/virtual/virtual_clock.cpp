/*
 * Converts between calendar times and a count of seconds since 1970-01-01 so that VirtualClock can
 * turn elapsed virtual ticks into a LocalTime. SecondsLater and SecondsBetween both pass through
 * that count, and Now adds the whole seconds of ticks since the last start time.
 */
#include "platform/virtual/virtual_clock.h"

namespace nuv {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls last in a year, and 146097 is the number
    // of days in a 400-year Gregorian cycle. Example: 1970-01-01 gives y 1969, era 4, yoe 369, doy
    // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

LocalTime SecondsLater(const LocalTime& time, int64_t later) {
    const int64_t seconds = DaysFromCivil(time.year, static_cast<unsigned>(time.month), static_cast<unsigned>(time.day)) *
                                86400 +
                            time.hour * 3600 + time.minute * 60 + time.second + later;
    LocalTime t;
    CivilFromDays(seconds / 86400, t.year, t.month, t.day);
    const int64_t rest = seconds % 86400;
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

int64_t SecondsBetween(const LocalTime& from, const LocalTime& to) {
    const auto seconds = [](const LocalTime& t) {
        return DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day)) * 86400 +
               t.hour * 3600 + t.minute * 60 + t.second;
    };
    return seconds(to) - seconds(from);
}

// The unsigned difference stays right across one wrap of the 32-bit tick counter; milliseconds
// left below a whole second are dropped.
LocalTime VirtualClock::Now() { return SecondsLater(startTime_, (tick_ - startTick_) / 1000); }

}  // namespace nuv
