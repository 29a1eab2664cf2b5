// runtime/strings/DateText.cpp
#include "runtime/strings/DateText.h"

#include <cstdio>
#include <cstring>

#include "runtime/RuntimeErrorHook.h"

namespace runtime {

namespace {

// Days from 1 January 1970 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, so a leap day comes last: 1 January 1970 becomes day 306,
    // counted from 0, of year 1969.
    y -= m <= 2;
    // Subtracting 399 makes the division round down for negative years: -1 falls in era -1, as its
    // year 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The terms take out the leap days before the division by 365. For the last day of an era,
    // 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, hence the added 1; month must be
    // set first.
    year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

const int64_t kEpoch1904 = DaysFromCivil(1904, 1, 1);

// Plain division rounds toward zero, this one down: -1 by 12 gives -1, which keeps the month left
// over within 1 to 12.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

void SetText(unsigned char* result, const char* text) {
    size_t n = std::strlen(text);
    if (n > 255) n = 255;
    std::memcpy(result + 1, text, n);
    result[0] = static_cast<unsigned char>(n);
}

}  // namespace

DateTimeRec SecondsToDate(uint32_t seconds) {
    DateTimeRec d{};
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds % 86400;
    CivilFromDays(kEpoch1904 + days, d.year, d.month, d.day);
    d.hour = static_cast<int32_t>(rest / 3600);
    d.minute = static_cast<int32_t>(rest / 60 % 60);
    d.second = static_cast<int32_t>(rest % 60);
    // Sunday is 1: day 0 gives 5 + 1 = 6, a Friday.
    d.dayOfWeek = static_cast<int32_t>((days + 5) % 7) + 1;   // 1 January 1904 was a Friday
    return d;
}

bool DateToSeconds(const DateTimeRec& date, uint32_t& seconds) {
    // Months outside 1 to 12 carry into the year: month 14 of 2000 gives 24013, thus year 2001 and
    // month 2. Days and times carry as well, since they are simply added up.
    const int64_t months = int64_t{date.year} * 12 + (date.month - 1);
    const int64_t year = FloorDiv(months, 12), month = months - year * 12 + 1;
    const int64_t days = DaysFromCivil(year, month, 1) + (date.day - 1) - kEpoch1904;
    const int64_t total = days * 86400 + int64_t{date.hour} * 3600 + int64_t{date.minute} * 60 + date.second;
    // On failure the caller's seconds keep their old value.
    if (total < 0 || total > 0xFFFFFFFFll) return false;
    seconds = static_cast<uint32_t>(total);
    return true;
}

// The short date form (month/day/year) of the program's settings.
void dateToString(unsigned char* result, int32_t seconds) {
    // Counts from 2^31 up arrive as negative numbers; the cast restores them.
    const DateTimeRec d = SecondsToDate(static_cast<uint32_t>(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", d.month, d.day, d.year);
    SetText(result, text);
}

// The time of day with seconds, on the 12-hour clock.
void timeToString(unsigned char* result, int32_t seconds) {
    const DateTimeRec d = SecondsToDate(static_cast<uint32_t>(seconds));
    const int32_t hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, d.minute, d.second, d.hour < 12 ? "AM" : "PM");
    SetText(result, text);
}

// Each argument counts as a 16-bit value. A moment the seconds count cannot hold (before
// 1904, or after 6 February 2040 06:28:15) is reported instead of wrapping.
int32_t calcDate(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second) {
    const DateTimeRec date{static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day),
                           static_cast<int16_t>(hour), static_cast<int16_t>(minute), static_cast<int16_t>(second), 0};
    uint32_t seconds = 0;
    if (!DateToSeconds(date, seconds)) {
        RaiseRuntimeError(0, "CalcDate: the date lies outside 1904 to 2040, the range of the seconds count");
        // 0 is also the answer for midnight of 1 January 1904, so only the raised error tells the
        // two apart.
        return 0;
    }
    return static_cast<int32_t>(seconds);
}

}  // namespace runtime
