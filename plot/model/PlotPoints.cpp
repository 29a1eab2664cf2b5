// plot/model/PlotPoints.cpp
#include "plot/model/PlotPoints.h"

#include "model/blocks/TableBinding.h"
#include "plot/model/CGrafData.h"

namespace plot {

namespace {

// The class test makes the cast valid; any other object gives null, which the callers below answer
// with zeros, NaN or no action.
CGrafData* AsPlot(CObject* plotter) { return member(plotter, CGrafData) ? static_cast<CGrafData*>(plotter) : nullptr; }

}  // namespace

// Both counts are cleared first, so a wrong object or signal leaves zeros and thus no rows.
void PointCounts(CObject* plotter, int32_t signal, int32_t* first, int32_t* second) {
    *first = *second = 0;
    CGrafData* g = AsPlot(plotter);
    if (g == nullptr || g->Signal(signal) == nullptr) return;
    *first = g->Signal(signal)->pointCount;
    *second = g->Room(signal);
}

// NaN stands for a value that cannot be had.
double GetPoint(CObject* plotter, int32_t signal, int32_t index) {
    CGrafData* g = AsPlot(plotter);
    return g != nullptr ? g->GetPt(signal, index) : NAN1();
}

void SetPoint(CObject* plotter, int32_t signal, int32_t index, double value) {
    if (CGrafData* g = AsPlot(plotter)) g->SetPt(signal, index, value);
}

}  // namespace plot
