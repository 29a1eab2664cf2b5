// plot/model/PlotViews.cpp
#include "plot/model/PlotViews.h"

namespace {

// Keeps the views in effect, with a do-nothing object standing in for null.
PlotViews gHeadless;
PlotViews* gViews = &gHeadless;

}  // namespace

PlotViews& ThePlotViews() { return *gViews; }

void SetPlotViews(PlotViews* views) { gViews = views != nullptr ? views : &gHeadless; }
