// dialogs/PlotClonePanes.h
#pragma once
// A clone of a plotter's graph is a live plot pane, which the plot windows make: their
// start-up fills this, and without it a canvas shows no graph clone.
#include "toolbox/MacTypes.h"

class CBlock;
class CBureaucrat;
class CObject;
class CPane;
class CView;

// The graph of `plotter` (one of the block's plotters) as a pane at `r` of `canvas`; null
// when the plotter has no graph.
using PlotClonePaneMaker = CPane* (*)(CView* canvas, CBureaucrat* supervisor, CBlock* block, CObject* plotter,
                                      const Rect& r);
void SetPlotClonePaneMaker(PlotClonePaneMaker maker);
PlotClonePaneMaker ThePlotClonePaneMaker();
