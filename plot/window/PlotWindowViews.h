// plot/window/PlotWindowViews.h
#pragma once
// What a plot model asks of its window, answered by the plot window document: opening,
// showing, hiding, closing and retitling it, and its geometry for saving.
#include "plot/pane/PlotPaneViews.h"

class PlotWindowViews : public PlotPaneViews {
public:
    CObject* OpenWindow(CGrafData* plot, Boolean hidden) override;
    void ActivateWindow(CObject* window) override;
    void CloseWindow(CObject* window, Boolean quitting) override;
    void HideWindow(CObject* window) override;
    void ShowWindow(CObject* window) override;
    void DisposeWindow(CObject* window) override;
    void SetNewTitle(CObject* window, ConstStr255Param title) override;
    Boolean WindowGeometry(CObject* window, Rect* aperture, double* fraction, Boolean* hasBox, Rect* box) override;
    void RedrawPaletteItem(CObject* palette, int32_t command) override;
    void RedrawPaletteTriangles(CObject* palette) override;
    Boolean PalettePopupPlace(CObject* palette, int32_t command, Point* where) override;
    void RefreshData(CObject* table, int32_t signal) override;
    void RefreshBounds(CObject* table) override;
    void RefreshTable(CObject* table) override;
    void ShowPoint(CObject* table, double x, double y1, double y2) override;
    void ClearPoint(CObject* table) override;
    void LeaveTable(CObject* table) override;
    void RefreshCell(CObject* table, int32_t row, int32_t column) override;
    void EditCloneHost(CObject* enclosure, Boolean cloneTool) override;
    Boolean SignalBoxOpen(CObject* box) override;
    // The table clones follow the plotter beside the graph clones.
    void ChangeClones(CGrafData* plot, CObject* skip, Boolean includeBottom) override;
    void DisposeClones(CGrafData* plot, CObject* skip) override;
    void DrawOnePtInClones(CGrafData* plot, int32_t signal) override;
    void FinishClones(CGrafData* plot) override;
    void ToggleSignalBox(CObject* box) override;
};

class CBureaucrat;
class CDirectorOwner;
class CPane;
class CPlotPane;

// The parts a graph pane has in a plot window and as a clone alike: the palette strip at
// its top, the page corner at its bottom left and the hidden trace-properties window,
// which `boxOwner` owns (the plot window, or the document of a clone's canvas). `table`
// is the window's data table, or none.
void MakeGraphParts(CPlotPane* pane, CDirectorOwner* boxOwner, CBureaucrat* paneSupervisor, CPane* table);

// Makes the plot windows the views of every plot model; Remove puts the headless back.
void InstallPlotWindows();
void RemovePlotWindows();
