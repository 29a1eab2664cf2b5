// plot/pane/PlotPaneViews.cpp
#include "plot/pane/PlotPaneViews.h"

#include <vector>

#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
#include "plot/axes/OGPGrid.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"

namespace {

// The graph clones of `plot` other than `skip`, collected first: redrawing or disposing
// one may change the block's list.
std::vector<CPlotPane*> GraphClones(CGrafData* plot, CObject* skip) {
    std::vector<CPlotPane*> clones;
    // With no plot or no block the list is empty, so the loops in the callers run zero times and
    // need no null check of their own before they use plot.
    if (plot == nullptr || plot->itsBlock == nullptr) return clones;
    for (CObject* o : ServerPanes(plot->itsBlock)) {
        // The class test has to come before the cast, because the block's list may hold objects
        // that are not plot panes.
        if (o == skip || !member(o, CPlotPane)) continue;
        auto* pane = static_cast<CPlotPane*>(o);
        // Both tests are needed: a pane of this plot without the clone flag is left out, and so is
        // a clone that shows another plot.
        if (pane->clone && pane->plotModel == plot) clones.push_back(pane);
    }
    return clones;
}

}  // namespace

// The one class test behind the calls that take a single pane: null here turns them into no-ops,
// or into a fixed answer where they return something.
CPlotPane* PlotPaneViews::Pane(CObject* pane) {
    return member(pane, CPlotPane) ? static_cast<CPlotPane*>(pane) : nullptr;
}

void PlotPaneViews::MarkPictureStale(CObject* pane) {
    if (CPlotPane* p = Pane(pane)) p->pictureStale = true;
}

Boolean PlotPaneViews::PictureStale(CObject* pane) {
    CPlotPane* p = Pane(pane);
    return p != nullptr && p->pictureStale;
}

void PlotPaneViews::BuildPict(CObject* pane, Boolean axesOnly) {
    if (CPlotPane* p = Pane(pane)) p->BuildPict(axesOnly);
}

void PlotPaneViews::RefreshJustPlot(CObject* pane, Boolean includeBottom) {
    if (CPlotPane* p = Pane(pane)) p->RefreshJustPlot(includeBottom);
}

void PlotPaneViews::DrawOnePt(CObject* pane, int32_t signal) {
    if (CPlotPane* p = Pane(pane)) p->drawOnePt(signal);
}

void PlotPaneViews::FinishPlot(CObject* pane, int32_t signal) {
    if (CPlotPane* p = Pane(pane)) p->finishPlot(signal);
}

void PlotPaneViews::BuildAxes(CObject* pane, Boolean rebuild) {
    if (CPlotPane* p = Pane(pane)) p->BuildAxes(rebuild);
}

int16_t PlotPaneViews::Page(CObject* pane) {
    CPlotPane* p = Pane(pane);
    return p != nullptr ? p->page : 1;
}

void PlotPaneViews::ChangePage(CObject* pane, int16_t page) {
    CPlotPane* p = Pane(pane);
    if (p == nullptr) return;
    // changePage takes no argument, so the new page has to be in the field before the call.
    p->page = page;
    p->changePage();
}

void PlotPaneViews::MakeBar(CObject* pane) {
    if (CPlotPane* p = Pane(pane)) p->makeBar();
}

void PlotPaneViews::SetAlreadyOpen(CObject* pane, Boolean open) {
    if (CPlotPane* p = Pane(pane)) p->alreadyOpen = open;
}

Boolean PlotPaneViews::DrawnScale(CObject* pane, int16_t axis, double* min, double* max, double* step) {
    CPlotPane* p = Pane(pane);
    // Axis 0 is X, 1 is Y1 and 2 is Y2. On every false return the three outputs are left
    // untouched.
    if (p == nullptr || axis < 0 || axis > 2) return false;
    const OGPGrid* labels = axis == 0 ? p->xTickLabels : axis == 1 ? p->y1TickLabels : p->y2TickLabels;
    // The walk fields are set by the labels' drawing; before it there is no drawn scale.
    if (labels == nullptr || p->plotModel->pictures[0] == nullptr) return false;
    *min = labels->walkStart;
    *max = labels->walkEnd;
    *step = labels->walkStep;
    return true;
}

void PlotPaneViews::ChangeClones(CGrafData* plot, CObject* skip, Boolean includeBottom) {
    for (CPlotPane* p : GraphClones(plot, skip)) {
        // The mark goes on before the refresh, so that a redraw it sets off already finds the
        // picture stale.
        p->pictureStale = true;
        p->RefreshJustPlot(includeBottom);
    }
}

void PlotPaneViews::DisposeClones(CGrafData* plot, CObject* skip) {
    for (CPlotPane* p : GraphClones(plot, skip)) {
        // The border is refreshed while the pane still exists; after the next call p must not be
        // used.
        p->RefreshBorder();
        DisposeServerPane(plot->itsBlock, p);
    }
}

void PlotPaneViews::DrawOnePtInClones(CGrafData* plot, int32_t signal) {
    for (CPlotPane* p : GraphClones(plot, nullptr)) p->drawOnePt(signal);
}

void PlotPaneViews::FinishClones(CGrafData* plot) {
    for (CPlotPane* p : GraphClones(plot, nullptr))
        for (int32_t n = 0; n < plot->signalCount; ++n)
            if (!plot->Signal(n)->function) p->finishPlot(n);
}

void PlotPaneViews::BuildCloneAxes(CGrafData* plot, Boolean rebuild) {
    for (CPlotPane* p : GraphClones(plot, nullptr)) p->BuildAxes(rebuild);
}

CObject* PlotPaneViews::DialogGraphPane(CGrafData* plot) {
    if (plot == nullptr || plot->itsBlock == nullptr) return nullptr;
    // The clone flag is not tested here, so a worksheet clone can be the answer as well as a
    // dialog's graph; the first match in the block's order wins.
    for (CObject* o : ServerPanes(plot->itsBlock))
        if (o != plot->graphPane && member(o, CPlotPane) && static_cast<CPlotPane*>(o)->plotModel == plot) return o;
    return nullptr;
}
