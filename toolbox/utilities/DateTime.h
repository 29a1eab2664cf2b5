// toolbox/utilities/DateTime.h
#pragma once
// The Toolbox clock and calendar: local time as seconds since the start of 1 January 1904.
// The classic calls keep the 32-bit unsigned count that stored records hold (it reaches
// 6 February 2040, 06:28:15); the long forms count in 64 bits for dates past it.
#include "toolbox/MacTypes.h"

struct DateTimeRec {
    int16_t year;        // 1904 and later
    int16_t month;       // 1..12
    int16_t day;         // 1..31
    int16_t hour;        // 0..23
    int16_t minute;
    int16_t second;
    int16_t dayOfWeek;   // 1 = Sunday .. 7 = Saturday
};

using LongDateTime = int64_t;

// The last moment the 32-bit count can hold.
constexpr uint32_t kMaxDateTime = 0xFFFFFFFFu;

void GetDateTime(uint32_t* secs);
void SecondsToDate(uint32_t secs, DateTimeRec* d);
// Fields out of their ranges carry over (month 13 is January of the next year) as the
// Toolbox does. A date before 1904 gives 0 and one past kMaxDateTime gives kMaxDateTime:
// the count saturates instead of wrapping round to 1904.
void DateToSeconds(const DateTimeRec* d, uint32_t* secs);

// 64-bit forms; negative counts are dates before 1904.
void GetLongDateTime(LongDateTime* secs);
void LongSecondsToDate(LongDateTime secs, DateTimeRec* d);
void LongDateToSeconds(const DateTimeRec* d, LongDateTime* secs);
