// model/run/TimeLeft.cpp
#include "model/run/TimeLeft.h"

#include <cmath>

// Scales the ticks spent per unit of simulated time to the simulated time left and shows the
// result as minutes and two-digit seconds: in a run from 0 to 100, at 40 after 3600 ticks, 60 *
// 3600 / (40 * 3600) = 1.5 gives "1:30".
std::string TimeLeftText(double startTime, double endTime, double currentTime, uint32_t elapsedTicks,
                         const std::string& wait) {
    double minutes = (endTime - currentTime) * elapsedTicks / ((currentTime - startTime) * 3600.0);
    if (minutes < 0) minutes = 0;
    double whole = std::floor(minutes);
    // Checked before any conversion: NaN and infinities fail both tests.
    if (!(whole >= 0 && whole <= 2147483647.0)) return wait;
    // Truncated, not rounded, so the seconds never reach 60.
    int32_t seconds = static_cast<int32_t>((minutes - whole) * 60.0);
    std::string text = std::to_string(static_cast<int32_t>(whole)) + ":";
    if (seconds < 10) text += "0";
    return text + std::to_string(seconds);
}
