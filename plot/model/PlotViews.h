// plot/model/PlotViews.h
#pragma once
// What a plot model asks of the views that show it: its plot window, the window's graph
// pane and data table, and the clones of its graph and table on worksheets and
// notebooks. The plot window classes fill this in; without them (headless) no window
// ever opens, nothing is drawn and no plotter has clones.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CGrafData;
class CObject;

class PlotViews {
public:
    virtual ~PlotViews() = default;

    // The plot window: made for `plot` (activated unless `hidden`); answers the window
    // document, or null when none can be shown.
    virtual CObject* OpenWindow(CGrafData* plot, Boolean hidden) { (void)plot; (void)hidden; return nullptr; }
    virtual void ActivateWindow(CObject* window) { (void)window; }
    virtual void CloseWindow(CObject* window, Boolean quitting) { (void)window; (void)quitting; }
    virtual void HideWindow(CObject* window) { (void)window; }
    virtual void ShowWindow(CObject* window) { (void)window; }
    virtual void DisposeWindow(CObject* window) { (void)window; }
    virtual void SetNewTitle(CObject* window, ConstStr255Param title) { (void)window; (void)title; }
    // The open window's geometry for saving: aperture in global coordinates and graph
    // fraction; answers false when the graph is not really visible. `box` receives the
    // signal box frame in global coordinates when the box is visible.
    virtual Boolean WindowGeometry(CObject* window, Rect* aperture, double* fraction, Boolean* hasBox, Rect* box) {
        (void)window; (void)aperture; (void)fraction; (void)hasBox; (void)box;
        return false;
    }

    // The graph pane.
    virtual void MarkPictureStale(CObject* pane) { (void)pane; }
    virtual Boolean PictureStale(CObject* pane) { (void)pane; return false; }
    virtual void BuildPict(CObject* pane, Boolean flag) { (void)pane; (void)flag; }
    virtual void RefreshJustPlot(CObject* pane, Boolean flag) { (void)pane; (void)flag; }
    virtual void DrawOnePt(CObject* pane, int32_t signal) { (void)pane; (void)signal; }
    virtual void FinishPlot(CObject* pane, int32_t signal) { (void)pane; (void)signal; }
    virtual void BuildAxes(CObject* pane, Boolean flag) { (void)pane; (void)flag; }
    virtual int16_t Page(CObject* pane) { (void)pane; return 1; }
    virtual void ChangePage(CObject* pane, int16_t page) { (void)pane; (void)page; }
    virtual void MakeBar(CObject* pane) { (void)pane; }
    virtual void SetAlreadyOpen(CObject* pane, Boolean open) { (void)pane; (void)open; }
    // The drawn scale of an axis (0 X, 1 Y1, 2 Y2); false when the pane has drawn none.
    virtual Boolean DrawnScale(CObject* pane, int16_t axis, double* min, double* max, double* step) {
        (void)pane; (void)axis; (void)min; (void)max; (void)step;
        return false;
    }

    // The data table.
    virtual void RefreshData(CObject* table, int32_t signal) { (void)table; (void)signal; }
    virtual void RefreshBounds(CObject* table) { (void)table; }
    virtual void RefreshTable(CObject* table) { (void)table; }
    // The pane that holds a graph clone, as the clone tool is chosen or not: taken into
    // editing (made the gopher) while `cloneTool`, let go of otherwise. Nothing for any
    // other enclosure.
    virtual void EditCloneHost(CObject* enclosure, Boolean cloneTool) { (void)enclosure; (void)cloneTool; }
    // The readout: the point under the mouse in the graph, or none.
    virtual void ShowPoint(CObject* table, double x, double y1, double y2) { (void)table; (void)x; (void)y1; (void)y2; }
    virtual void ClearPoint(CObject* table) { (void)table; }
    // The graph takes the clicks: the table lets go of its selection and the focus.
    virtual void LeaveTable(CObject* table) { (void)table; }
    virtual void RefreshCell(CObject* table, int32_t row, int32_t column) { (void)table; (void)row; (void)column; }

    // The signal box of a graph pane: whether it is showing, and showing or hiding it.
    virtual Boolean SignalBoxOpen(CObject* box) { (void)box; return false; }
    virtual void ToggleSignalBox(CObject* box) { (void)box; }
    // The palette's picture of one command redrawn (the key button shows its state).
    virtual void RedrawPaletteItem(CObject* palette, int32_t command) { (void)palette; (void)command; }
    // The palette's small triangles drawn again (a closed tool tip covered them).
    virtual void RedrawPaletteTriangles(CObject* palette) { (void)palette; }
    // Where the popup of a palette button opens, in global coordinates: under the button,
    // at its left. False without a palette (headless), and the graph picks a place itself.
    virtual Boolean PalettePopupPlace(CObject* palette, int32_t command, Point* where) {
        (void)palette; (void)command; (void)where;
        return false;
    }

    // The clones of `plot` other than `skip`, from its block's list of panes.
    virtual void ChangeClones(CGrafData* plot, CObject* skip, Boolean flag) { (void)plot; (void)skip; (void)flag; }
    virtual void DisposeClones(CGrafData* plot, CObject* skip) { (void)plot; (void)skip; }
    virtual void DrawOnePtInClones(CGrafData* plot, int32_t signal) { (void)plot; (void)signal; }
    virtual void FinishClones(CGrafData* plot) { (void)plot; }
    virtual void BuildCloneAxes(CGrafData* plot, Boolean flag) { (void)plot; (void)flag; }
    // The first graph clone of `plot` in its block's dialog (item kind 14), or null.
    virtual CObject* DialogGraphPane(CGrafData* plot) { (void)plot; return nullptr; }
};

// The views in effect; the headless default until the plot windows set theirs.
PlotViews& ThePlotViews();
void SetPlotViews(PlotViews* views);   // null: the headless default again
