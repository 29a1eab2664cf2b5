// plot/pane/PlotPaneViews.h
#pragma once
// What a plot model asks of its graph pane, answered by the plot pane. The plot window
// classes derive from this to add the window, the data table and the clones.
#include "plot/model/PlotViews.h"

class CPlotPane;

class PlotPaneViews : public PlotViews {
public:
    void MarkPictureStale(CObject* pane) override;
    Boolean PictureStale(CObject* pane) override;
    void BuildPict(CObject* pane, Boolean axesOnly) override;
    void RefreshJustPlot(CObject* pane, Boolean includeBottom) override;
    void DrawOnePt(CObject* pane, int32_t signal) override;
    void FinishPlot(CObject* pane, int32_t signal) override;
    void BuildAxes(CObject* pane, Boolean rebuild) override;
    int16_t Page(CObject* pane) override;
    void ChangePage(CObject* pane, int16_t page) override;
    void MakeBar(CObject* pane) override;
    void SetAlreadyOpen(CObject* pane, Boolean open) override;
    // The scale the tick labels last walked: from, to and step.
    Boolean DrawnScale(CObject* pane, int16_t axis, double* min, double* max, double* step) override;

    // The graph clones of a plotter on worksheets and notebooks, found in its block's list
    // of clone panes, follow the plotter as its window's graph does.
    void ChangeClones(CGrafData* plot, CObject* skip, Boolean includeBottom) override;
    void DisposeClones(CGrafData* plot, CObject* skip) override;
    void DrawOnePtInClones(CGrafData* plot, int32_t signal) override;
    void FinishClones(CGrafData* plot) override;
    void BuildCloneAxes(CGrafData* plot, Boolean rebuild) override;
    // The first graph pane of the plotter among its block's client panes (a graph shown in
    // the block's dialog or as a clone) other than the plot window's own.
    CObject* DialogGraphPane(CGrafData* plot) override;

protected:
    // The pane, or null when the object is none.
    static CPlotPane* Pane(CObject* pane);
};
