// runtime/simcontrol/TimeUnits.cpp
#include "runtime/simcontrol/TimeUnits.h"

#include "model/files/ModelFileRecords.h"
#include "runtime/simcontrol/ModelDocument.h"

namespace {

// Clock units 2-5 as a fraction of an hour.
constexpr double kHoursPer[] = {0, 0, 1.0 / 3600000.0, 1.0 / 3600.0, 1.0 / 60.0, 1.0};
// Factors between the clock units, [from - 2][to - 2].
constexpr double kClockFactor[4][4] = {
    {1.0, 0.001, 1.0 / 60000.0, 1.0 / 3600000.0},   // milliseconds to ms, s, min, h
    {1000.0, 1.0, 1.0 / 60.0, 1.0 / 3600.0},        // seconds
    {60000.0, 60.0, 1.0, 1.0 / 60.0},               // minutes
    {3600000.0, 3600.0, 60.0, 1.0},                 // hours
};
// Hours to a clock unit.
constexpr double kFromHours[] = {0, 0, 3600000.0, 3600.0, 60.0, 1.0};

struct Calendar {
    double hours, week, month, year;
};

Calendar ModelCalendar() {
    const ModelDocRecord defaults;
    const ModelDocRecord* r = ActiveModelRecord();
    if (r == nullptr) r = &defaults;
    return {r->hoursPerDay, r->daysPerWeek, r->daysPerMonth, r->daysPerYear};
}

bool IsClock(int32_t u) { return u >= kTimeMilliseconds && u <= kTimeHours; }

// Days in one calendar unit.
double Days(int32_t u, const Calendar& c) {
    switch (u) {
    case kTimeWeeks: return c.week;
    case kTimeMonths: return c.month;
    case kTimeYears: return c.year;
    default: return 1.0;
    }
}

// Between two different calendar units, in the forms the model's settings have always
// been applied with.
double CalendarToCalendar(double v, int32_t from, int32_t to, const Calendar& c) {
    if (from == kTimeDays) return v / Days(to, c);
    if (to == kTimeDays) return v * Days(from, c);
    if (from == kTimeWeeks) return v / (Days(to, c) / c.week);
    if (to == kTimeWeeks) return (Days(from, c) / c.week) * v;
    if (from == kTimeMonths) return v / (c.year / c.month);   // months to years
    return (c.year / c.month) * v;                             // years to months
}

}  // namespace

int32_t GetTimeUnits() {
    const ModelDocRecord* r = ActiveModelRecord();
    return r != nullptr ? r->timeUnits : 0;
}

int32_t setTimeUnits(int32_t unit) {
    ModelDocRecord* r = ActiveModelRecord();
    if (r == nullptr) return -1;
    r->timeUnits = static_cast<uint8_t>(unit);
    return 0;
}

void setTimeConstants(double hoursPerDay, double daysPerWeek, double daysPerMonth, double daysPerYear) {
    ModelDocRecord* r = ActiveModelRecord();
    if (r == nullptr) return;
    r->hoursPerDay = hoursPerDay;
    r->daysPerWeek = daysPerWeek;
    r->daysPerMonth = daysPerMonth;
    r->daysPerYear = daysPerYear;
}

double convertTimeUnits(double v, int32_t from, int32_t to) {
    if (from == to || from < kTimeMilliseconds || to < kTimeMilliseconds) return v;
    if (from > kTimeYears || to > kTimeYears) return 0.0;
    const Calendar c = ModelCalendar();
    if (IsClock(from) && IsClock(to)) return v * kClockFactor[from - 2][to - 2];
    if (IsClock(from)) return v / c.hours / Days(to, c) * kHoursPer[from];
    if (IsClock(to)) return v * Days(from, c) * c.hours * kFromHours[to];
    return CalendarToCalendar(v, from, to, c);
}
