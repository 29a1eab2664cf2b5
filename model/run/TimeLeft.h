// model/run/TimeLeft.h
#pragma once
// The run status window's estimate of the time a run still needs.
#include <cstdint>
#include <string>

// "minutes:seconds" left, from the simulated times and the ticks (1/60 s) the steps have
// taken so far; `wait` when no estimate can be made yet (no simulated time has passed,
// or the estimate is past what a count of minutes holds).
std::string TimeLeftText(double startTime, double endTime, double currentTime, uint32_t elapsedTicks,
                         const std::string& wait);
