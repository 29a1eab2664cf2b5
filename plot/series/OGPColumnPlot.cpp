// plot/series/OGPColumnPlot.cpp
#include "plot/series/OGPColumnPlot.h"

#include <algorithm>

#include "framework/views/CPane.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a bar plot's columns: SetUp prepares pen and colour, the first base computes the mapping
// factors, and the remaining bases and tops reuse them, so the points must be mapped in order.
void OGPColumnPlot::Init(CGrafData* plot, CPlotPane* aPane) {
    columnWidth = 20;
    columnFill = kPlotLightGray;
    OGPData::Init(plot, aPane);
}

void OGPColumnPlot::SetColumnWidth(int16_t width) { columnWidth = width; }

void OGPColumnPlot::SetColumnFillPattern(Pattern pattern) { columnFill = pattern; }

void OGPColumnPlot::Draw(int32_t n, const double* xs, const double* bases, const double* tops, int16_t signal,
                         int16_t, OGPRecord* rec) {
    SetUp(rec);
    for (int32_t k = 0; k < n; ++k) {
        int16_t h, vBase, vTop;
        if (k == 0)
            MapFirstPoint(0, 0, xs[k], bases[k], 0, 0, &h, &vBase, false, rec);
        else
            MapPoint(0, 0, xs[k], bases[k], 0, 0, &h, &vBase, false, rec);
        MapPoint(0, 0, xs[k], tops[k], 0, 0, &h, &vTop, false, rec);
        // At h = 200 and width 20, signal 0 spans 190 to 210 and signal 1 spans 195 to 215.
        h = static_cast<int16_t>(h + 5 * signal);
        Rect column;
        column.left = static_cast<int16_t>(h - columnWidth / 2);
        column.right = static_cast<int16_t>(h + columnWidth / 2);
        // Screen rows grow downward, and a top value below its base would otherwise give an
        // inverted rectangle.
        column.top = std::min(vBase, vTop);
        column.bottom = std::max(vBase, vTop);
        MacFillRect(&column, &columnFill);
        PenPat(&gCarbonBlack);
        MacFrameRect(&column);
    }
}
