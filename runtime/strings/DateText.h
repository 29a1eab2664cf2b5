// runtime/strings/DateText.h
#pragma once
// Dates and times as block code keeps them: unsigned seconds since midnight at the start
// of 1 January 1904, which reaches to 6 February 2040, 06:28:15.
#include <cstdint>

namespace runtime {

struct DateTimeRec {
    int32_t year, month, day, hour, minute, second, dayOfWeek;   // dayOfWeek 1 = Sunday
};

// The date and time of a count of seconds (never wraps: all 32 bits count).
DateTimeRec SecondsToDate(uint32_t seconds);
// Seconds of a date and time; fields out of their ranges carry into the next larger ones.
// False when the moment lies before 1904 or after the last second the count holds.
bool DateToSeconds(const DateTimeRec& date, uint32_t& seconds);

// Slot functions; `seconds` is the unsigned count in a 32-bit slot.
void dateToString(unsigned char* result, int32_t seconds);                  // 79
void timeToString(unsigned char* result, int32_t seconds);                  // 80
int32_t calcDate(int32_t year, int32_t month, int32_t day, int32_t hour,
                 int32_t minute, int32_t second);                           // 1172

}  // namespace runtime
