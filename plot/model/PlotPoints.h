// plot/model/PlotPoints.h
#pragma once
// A plotter's points as the data tables of block dialogs reach them: the two point
// counts that bound a signal's rows (the signal's own and its room in the block's
// array), and one point read or written.
#include <cstdint>

class CObject;

namespace plot {

void PointCounts(CObject* plotter, int32_t signal, int32_t* first, int32_t* second);
double GetPoint(CObject* plotter, int32_t signal, int32_t index);
void SetPoint(CObject* plotter, int32_t signal, int32_t index, double value);

}  // namespace plot
