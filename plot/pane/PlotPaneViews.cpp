// plot/pane/PlotPaneViews.cpp
#include "plot/pane/PlotPaneViews.h"

#include "plot/axes/OGPGrid.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"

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
    if (p == nullptr || axis < 0 || axis > 2) return false;
    const OGPGrid* labels = axis == 0 ? p->xTickLabels : axis == 1 ? p->y1TickLabels : p->y2TickLabels;
    // The walk fields are set by the labels' drawing; before it there is no drawn scale.
    if (labels == nullptr || p->plotModel->pictures[0] == nullptr) return false;
    *min = labels->walkStart;
    *max = labels->walkEnd;
    *step = labels->walkStep;
    return true;
}
