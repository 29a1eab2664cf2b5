// dialogs/PlotClonePanes.h
#pragma once
// A clone of a plotter's graph is a live plot pane, and a clone of its data table a live
// table in a scroll frame; the plot windows make both: their start-up fills this, and
// without it a canvas shows no plotter clone.
#include "toolbox/MacTypes.h"

class CBlock;
class CBureaucrat;
class CObject;
class CPane;
class CView;

// The graph (clone kind 14) or the data table (kind 15) of `plotter`, one of the block's
// plotters, as a pane at `r` of `canvas`; null when the plotter cannot show it.
using PlotClonePaneMaker = CPane* (*)(CView* canvas, CBureaucrat* supervisor, CBlock* block, CObject* plotter,
                                      int16_t kind, const Rect& r);
void SetPlotClonePaneMaker(PlotClonePaneMaker maker);
PlotClonePaneMaker ThePlotClonePaneMaker();

// Cuts a plotter clone `pane` loose from its plotter and block; false when it is no
// plotter clone.
using PlotCloneLetGo = bool (*)(CView* pane);
void SetPlotCloneLetGo(PlotCloneLetGo letGo);
PlotCloneLetGo ThePlotCloneLetGo();
