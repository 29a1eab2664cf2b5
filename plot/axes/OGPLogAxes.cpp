// plot/axes/OGPLogAxes.cpp
#include "plot/axes/OGPLogAxes.h"

double LogAxisPosition(double value, bool horizontal, const OGPRecord* rec) {
    const Rect& r = rec->plotRect;
    if (horizontal) {
        if (!rec->xSet || std::fabs(rec->xMin) <= 1e-300) return 0.0;
        // A ratio of logarithms, so their base cancels out: on an axis from 1 to 1000 between
        // pixels 100 and 400, the value 10 lands at 200.
        return r.left + (r.right - r.left) * OGPLog(value / rec->xMin) / OGPLog(rec->xMax / rec->xMin);
    }
    if (!rec->ySet || std::fabs(rec->yMin) <= 1e-300) return 0.0;
    return r.bottom - (r.bottom - r.top) * OGPLog(value / rec->yMin) / OGPLog(rec->yMax / rec->yMin);
}

bool IsLogMajor(double value, double step) {
    const double next = value + step;
    // With value 9 and step 1 the next item is 10 and will be major itself, so 9 must not count.
    if (OGPIsAPowerOfTen(next)) return OGPIsAPowerOfTen(value);
    const double l1 = OGPLog(value), l2 = OGPLog(next);
    // Truncation gives 0 on both sides of 1, as for 0.5 and 1.5, so this crossing needs its own
    // test.
    if (l1 < 0.0 && 0.0 < l2) return true;
    if (std::fabs(std::trunc(l1)) != std::fabs(std::trunc(l2))) return true;
    return OGPIsAPowerOfTen(value);
}
