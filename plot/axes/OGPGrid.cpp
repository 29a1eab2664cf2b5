// plot/axes/OGPGrid.cpp
#include "plot/axes/OGPGrid.h"

#include <algorithm>
#include <cmath>

#include "plot/series/OGPData.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Walks an axis from its lower to its upper limit in minor steps and has an item drawn at each
// point, in the major colour where the point falls on a major step. Draw runs the sequence: SetUp
// orders the limits, InitMapPoint prepares the scale, and GotNewGridPt advances and maps each
// value to a pixel until it returns false. The X and Y grids bring their own linear mapping, while
// the item drawing here is empty. Colours and ranges must be set before Draw.
void OGPGrid::Init(OGPRecord*) {
    minorColorIndex = majorColorIndex = 0;
    minorColor = majorColor = blackColor;
    minorFrom = 0.0, minorStep = 1.0, minorTo = 0.0;
    // A major step of 0 makes IsAMajorGridLine answer false, so no point is major until SetMajors.
    majorFrom = majorStep = majorTo = 0.0;
    lastTickRegardless = 0;
    minorByIndex = majorByIndex = 0;
    walkStart = walkStep = walkEnd = 0.0;
    endPending = firstPending = 1;
    xOffset = yOffset = xScale = yScale = 0.0;
}

void OGPGrid::SetMinorColor(int32_t color) {
    minorColor = color;
    minorByIndex = 0;
}

// minorColor is kept, as UseMinorColor falls back to it when colour indexes cannot be used.
void OGPGrid::SetMinorColorIndex(int16_t index) {
    minorColorIndex = index;
    minorByIndex = 1;
}

void OGPGrid::SetMajorColor(int32_t color) {
    majorColor = color;
    majorByIndex = 0;
}

void OGPGrid::SetMajorColorIndex(int16_t index) {
    majorColorIndex = index;
    majorByIndex = 1;
}

void OGPGrid::SetMinors(double from, double step, double to) {
    minorFrom = from;
    minorStep = step;
    minorTo = to;
}

void OGPGrid::SetMajors(double from, double step, double to) {
    majorFrom = from;
    majorStep = step;
    majorTo = to;
}

void OGPGrid::SetLastTickRegardless() { lastTickRegardless = 1; }
void OGPGrid::SetLastTickLegit() { lastTickRegardless = 0; }
void OGPGrid::AdjustPlotRectangles(OGPRecord*) {}
void OGPGrid::InitMapPoint(OGPRecord*) {}
double OGPGrid::MapPoint(double value, OGPRecord*) { return value; }
void OGPGrid::DrawMinorItem(double, int16_t, OGPRecord*) {}
void OGPGrid::DrawMajorItem(double, int16_t, OGPRecord*) {}
void OGPGrid::CleanUp(OGPRecord*) {}

void OGPGrid::UseMinorColor() const {
    if (minorByIndex && OGPColorIndexesOK()) {
        const RGBColor c = RGBTab(minorColorIndex);
        RGBForeColor(&c);
    } else {
        ForeColor(minorColor);
    }
}

void OGPGrid::UseMajorColor() const {
    if (majorByIndex && OGPColorIndexesOK()) {
        const RGBColor c = RGBTab(majorColorIndex);
        RGBForeColor(&c);
    } else {
        ForeColor(majorColor);
    }
}

void OGPGrid::SetUp(OGPRecord* rec) {
    AdjustPlotRectangles(rec);
    GetPenState(&savedPen);
    // Limits given in reverse are walked upwards too: 10 to 0 by -2 becomes 0 to 10 by 2.
    walkStart = std::min(minorFrom, minorTo);
    walkEnd = std::max(minorFrom, minorTo);
    walkStep = std::fabs(minorStep);
    endPending = firstPending = 1;
}

// One step early, because GotNewGridPt adds the step before it tests the value.
double OGPGrid::CalcFirstPoint() { return walkStart - walkStep; }

bool OGPGrid::GotNewGridPt(int16_t, double* value, int16_t* position, OGPRecord* rec) {
    *value += walkStep;
    if (*value < walkStart || std::fabs(*value - walkStart) < 0.01 * walkStep) *value = walkStart;
    if (*value > walkEnd || std::fabs(*value - walkEnd) < 0.01 * walkStep) {
        // With lastTickRegardless the end is given out once, even off the step: 0 to 10 by 4
        // yields 0, 4, 8, 10. Without it the walk stops after 8.
        if (!(lastTickRegardless && endPending)) return false;
        *value = walkEnd;
        endPending = 0;
    }
    const double p = MapPoint(*value, rec);
    // Tested before the cast, since a double outside the int16_t range must not be converted.
    if (OGPLargerThanMaxint(p, rec) || std::isnan(p)) return false;
    *position = static_cast<int16_t>(PascRound(p));
    return true;
}

bool OGPGrid::IsAMajorGridLine(double value, double from, double step, double to) {
    if (std::fabs(step) < 1e-300) return false;
    if (value < std::min(from, to) || value > std::max(from, to)) return false;
    // The distance in steps must be nearly whole: from 0 by 5, 10 gives 2 and is major, 12 gives
    // 2.4 and is not.
    const double q = std::fabs((value - from) / step);
    if (q < 2e9 && std::fabs(q - PascRound(q)) < 0.001) return true;
    if (lastTickRegardless) {
        const double q2 = std::fabs(value / std::max(from, to));
        if (q2 < 2e9 && std::fabs(q2 - PascRound(q2)) < 0.001) return true;
    }
    return false;
}

void OGPGrid::Draw(OGPRecord* rec) {
    SetUp(rec);
    InitMapPoint(rec);
    double value = CalcFirstPoint();
    PicComment(kPicGroupBegin, 0, nullptr);
    PenNormal();
    UseMinorColor();
    for (int16_t count = 0; count < kMostGridItems; ++count) {
        int16_t position;
        if (!GotNewGridPt(count, &value, &position, rec)) break;
        // Majors are found only among the minor points, so a major value between two of them is
        // not drawn.
        if (IsAMajorGridLine(value, majorFrom, majorStep, majorTo)) {
            UseMajorColor();
            DrawMajorItem(value, position, rec);
            UseMinorColor();
        } else {
            DrawMinorItem(value, position, rec);
        }
    }
    PicComment(kPicGroupEnd, 0, nullptr);
}

void OGPXGrid::InitMapPoint(OGPRecord* rec) {
    if (!rec->xSet) return;
    const Rect& r = rec->plotRect;
    // For pixels 100 to 300 and x from 0 to 10, the scale is 20 and x = 5 lands on 200.
    xScale = (r.right - r.left) / (rec->xMax - rec->xMin);
    xOffset = r.left - xScale * rec->xMin;
}

double OGPXGrid::MapPoint(double value, OGPRecord*) { return xOffset + xScale * value; }

void OGPYGrid::InitMapPoint(OGPRecord* rec) {
    if (!rec->ySet) return;
    const Rect& r = rec->plotRect;
    yScale = (r.bottom - r.top) / (rec->yMax - rec->yMin);
    // Pixels grow downwards, so the offset starts at the bottom and MapPoint subtracts: for 50 to
    // 250 and y from 0 to 10, y = 10 lands on 50.
    yOffset = r.bottom + yScale * rec->yMin;
}

double OGPYGrid::MapPoint(double value, OGPRecord*) { return yOffset - yScale * value; }
