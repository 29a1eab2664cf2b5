// model/blocks/PlotterStore.cpp
#include "model/blocks/PlotterStore.h"

#include "model/blocks/CBlock.h"

namespace {

// Forwards a block's plotter calls to one replaceable store. gStore starts at gHeadless and
// returns to it for null, so it is never null and is used unchecked.
PlotterStore gHeadless;
PlotterStore* gStore = &gHeadless;

}  // namespace

PlotterStore& ThePlotterStore() { return *gStore; }

// The store is not owned here and must outlive its use.
void SetPlotterStore(PlotterStore* store) { gStore = store != nullptr ? store : &gHeadless; }

void CBlock::FinishPlots() {
    for (CObject* plotter : plotters)
        if (plotter != nullptr) ThePlotterStore().FinishPlot(plotter);
}

Boolean CBlock::ShowsArrayInPlot(int32_t array) {
    for (CObject* plotter : plotters)
        if (plotter != nullptr && ThePlotterStore().ShowsArray(plotter, array)) return true;
    return false;
}
