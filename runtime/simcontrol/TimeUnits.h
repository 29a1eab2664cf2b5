// runtime/simcontrol/TimeUnits.h
#pragma once
// The model's time unit and calendar, and conversion of values between time units.
#include <cstdint>

// Time unit codes; 0 and 1 mean no unit.
enum : int32_t {
    kTimeNone = 1, kTimeMilliseconds = 2, kTimeSeconds = 3, kTimeMinutes = 4, kTimeHours = 5,
    kTimeDays = 6, kTimeWeeks = 7, kTimeMonths = 8, kTimeYears = 9,
};

// Slot 1295: the model's unit code, 0 without a model.
int32_t GetTimeUnits();
// Slot 1350: 0, or -1 without a model (nothing changes).
int32_t setTimeUnits(int32_t unit);
// Slot 1297: hours per day, days per week, per month and per year of the model.
void setTimeConstants(double hoursPerDay, double daysPerWeek, double daysPerMonth, double daysPerYear);
// Slot 1296: v in unit `from` expressed in unit `to`, with the model's calendar (the
// defaults 24, 7, 30 and 360 without a model). Unchanged when either side has no unit or
// both are the same; 0 for codes above 9.
double convertTimeUnits(double v, int32_t from, int32_t to);
