// blockcall/DateText.h
#pragma once
// Dates and times as block code keeps them: unsigned seconds since midnight at the start
// of 1 January 1904, which reaches to 6 February 2040, 06:28:15.
#include <cstdint>

// The calendar is the Toolbox's (toolbox/utilities/DateTime.h).

namespace runtime {

// Slot functions; `seconds` is the unsigned count in a 32-bit slot.
void dateToString(unsigned char* result, int32_t seconds);                  // 79
void timeToString(unsigned char* result, int32_t seconds);                  // 80
int32_t calcDate(int32_t year, int32_t month, int32_t day, int32_t hour,
                 int32_t minute, int32_t second);                           // 1172

}  // namespace runtime
