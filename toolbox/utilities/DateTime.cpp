// toolbox/utilities/DateTime.cpp
#include "toolbox/utilities/DateTime.h"

#include <ctime>

namespace {

// Converts between the system clock, seconds counted from the start of 1904, and calendar fields.
// Both directions pass through a day count: the two civil helpers count from 1970, and their
// callers shift by kDays1904To1970. The 64-bit functions do the work and the 32-bit ones wrap
// them, pinning results to 0..kMaxDateTime. A null pointer makes a call return without writing.
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1 January 1970 back to 1 January 1904.
constexpr int64_t kDays1904To1970 = 24107;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years start in March here, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Gives the day within the March-based year: 1 March is 0, and 1 April is (153 + 2) / 5 = 31.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

// Rounds down where C++ division rounds towards zero: second -1 falls on day -1, so it reads as
// 23:59:59 on 31 December 1903.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

void GetLongDateTime(LongDateTime* secs) {
    if (secs == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    *secs = static_cast<int64_t>(now) + local.tm_gmtoff + kDays1904To1970 * kSecondsPerDay;
}

void GetDateTime(uint32_t* secs) {
    if (secs == nullptr) return;
    LongDateTime now = 0;
    GetLongDateTime(&now);
    *secs = now < 0 ? 0 : now > kMaxDateTime ? kMaxDateTime : static_cast<uint32_t>(now);
}

void LongSecondsToDate(LongDateTime secs, DateTimeRec* d) {
    if (d == nullptr) return;
    const int64_t days = FloorDiv(secs, kSecondsPerDay);
    const int64_t rest = secs - days * kSecondsPerDay;
    int64_t y = 0, m = 0, day = 0;
    CivilFromDays(days - kDays1904To1970, y, m, day);
    d->year = static_cast<int16_t>(y);
    d->month = static_cast<int16_t>(m);
    d->day = static_cast<int16_t>(day);
    d->hour = static_cast<int16_t>(rest / 3600);
    d->minute = static_cast<int16_t>(rest / 60 % 60);
    d->second = static_cast<int16_t>(rest % 60);
    // 1 January 1904 was a Friday (6).
    d->dayOfWeek = static_cast<int16_t>((days % 7 + 7 + 5) % 7 + 1);
}

void SecondsToDate(uint32_t secs, DateTimeRec* d) { LongSecondsToDate(secs, d); }

void LongDateToSeconds(const DateTimeRec* d, LongDateTime* secs) {
    if (d == nullptr || secs == nullptr) return;
    // Months out of range carry into the year; days, hours, minutes and seconds simply add.
    const int64_t monthIndex = int64_t{d->month} - 1;
    const int64_t year = d->year + FloorDiv(monthIndex, 12);
    // Month 0 has index -1, which floors to -1 year and gives month 12 of the year before.
    const int64_t month = monthIndex - FloorDiv(monthIndex, 12) * 12 + 1;
    const int64_t days = DaysFromCivil(year, month, 1) + kDays1904To1970 + (int64_t{d->day} - 1);
    *secs = days * kSecondsPerDay + int64_t{d->hour} * 3600 + int64_t{d->minute} * 60 + d->second;
}

void DateToSeconds(const DateTimeRec* d, uint32_t* secs) {
    if (d == nullptr || secs == nullptr) return;
    LongDateTime s = 0;
    LongDateToSeconds(d, &s);
    *secs = s < 0 ? 0 : s > kMaxDateTime ? kMaxDateTime : static_cast<uint32_t>(s);
}
