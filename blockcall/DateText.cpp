// blockcall/DateText.cpp
#include "blockcall/DateText.h"

#include <cstdio>
#include <cstring>

#include "blockcall/RuntimeErrorHook.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/utilities/DateTime.h"

namespace runtime {

namespace {

void SetText(unsigned char* result, const char* text) { ToPascal(text, result); }

DateTimeRec DateOf(int32_t seconds) {
    DateTimeRec d{};
    ::SecondsToDate(static_cast<uint32_t>(seconds), &d);   // all 32 bits count: never wraps
    return d;
}

}  // namespace

// The short date form (month/day/year) of the program's settings.
void dateToString(unsigned char* result, int32_t seconds) {
    const DateTimeRec d = DateOf(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", d.month, d.day, d.year);
    SetText(result, text);
}

// The time of day with seconds, on the 12-hour clock.
void timeToString(unsigned char* result, int32_t seconds) {
    const DateTimeRec d = DateOf(seconds);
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
    LongDateTime seconds = 0;
    LongDateToSeconds(&date, &seconds);   // fields out of range carry over
    if (seconds < 0 || seconds > kMaxDateTime) {
        RaiseRuntimeError(0, "CalcDate: the date lies outside 1904 to 2040, the range of the seconds count");
        return 0;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

}  // namespace runtime
