// plot/window/PlotWindowViews.cpp
#include "plot/window/PlotWindowViews.h"

#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/PlotClonePanes.h"
#include "framework/app/CApplication.h"
#include "framework/core/Failure.h"
#include "framework/windows/CDesktop.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/window/CDataSelector.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CPlotPalette.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/CSignalBox.h"

namespace {

CPlotBox* Box(CObject* window) {
    return window != nullptr && member(window, CPlotBox) ? static_cast<CPlotBox*>(window) : nullptr;
}

PlotWindowViews sViews;

}  // namespace

CObject* PlotWindowViews::OpenWindow(CGrafData* plot, Boolean hidden) {
    // Without a desktop (a headless run) no window can be shown.
    if (gApplication == nullptr || gDesktop == nullptr) return nullptr;
    CPlotBox* box = new CPlotBox;
    TRY {
        plot->plotWindow = box;
        box->IPlotBox(plot, gApplication, plot->windowRect, plot->graphFraction);
    } CATCH {
        plot->plotWindow = plot->graphPane = plot->dataTable = nullptr;
        box->Dispose();
    } ENDTRY
    if (!hidden) box->Activate();
    return box;
}

void PlotWindowViews::ActivateWindow(CObject* window) {
    if (CPlotBox* box = Box(window)) box->Activate();
}

void PlotWindowViews::CloseWindow(CObject* window, Boolean quitting) {
    if (CPlotBox* box = Box(window)) box->Close(quitting);
}

void PlotWindowViews::HideWindow(CObject* window) {
    if (CPlotBox* box = Box(window)) box->plotWindow->Hide();
}

void PlotWindowViews::ShowWindow(CObject* window) {
    if (CPlotBox* box = Box(window)) {
        box->plotWindow->Show();
        box->plotWindow->Select();
    }
}

// The plotter goes with its block: its window closes without telling the block.
void PlotWindowViews::DisposeWindow(CObject* window) {
    if (CPlotBox* box = Box(window)) {
        box->plotGoing = true;
        box->Close(true);
    }
}

void PlotWindowViews::SetNewTitle(CObject* window, ConstStr255Param) {
    if (CPlotBox* box = Box(window)) box->SetNewTitle();
}

Boolean PlotWindowViews::WindowGeometry(CObject* window, Rect* aperture, double* fraction, Boolean* hasBox, Rect*) {
    CPlotBox* box = Box(window);
    if (box == nullptr || !box->plotWindow->IsVisible()) return false;
    LongRect interior;
    box->plotWindow->GetInterior(&interior);
    box->plotWindow->FrameToGlobalR(&interior, aperture);
    *fraction = box->graphFraction;
    *hasBox = false;
    return true;
}

void PlotWindowViews::RedrawPaletteItem(CObject* palette, int32_t command) {
    if (palette == nullptr || !member(palette, CPlotPalette)) return;
    CPlotPalette* p = static_cast<CPlotPalette*>(palette);
    p->Prepare();
    p->DrawItem(static_cast<int16_t>(command - kPaletteFirstCommand));
}

void PlotWindowViews::RedrawPaletteTriangles(CObject* palette) {
    if (palette == nullptr || !member(palette, CPlotPalette)) return;
    CPlotPalette* p = static_cast<CPlotPalette*>(palette);
    p->Prepare();
    p->DrawTriangles();
}

namespace {

CDataSelector* Table(CObject* table) {
    return table != nullptr && member(table, CDataSelector) ? static_cast<CDataSelector*>(table) : nullptr;
}

}  // namespace

void PlotWindowViews::RefreshData(CObject* table, int32_t signal) {
    if (CDataSelector* t = Table(table)) t->refreshData(signal);
}

void PlotWindowViews::RefreshBounds(CObject* table) {
    if (CDataSelector* t = Table(table)) t->refreshBounds();
}

void PlotWindowViews::RefreshTable(CObject* table) {
    if (CDataSelector* t = Table(table)) t->Refresh();
}

void PlotWindowViews::ShowPoint(CObject* table, double x, double y1, double y2) {
    if (CDataSelector* t = Table(table)) t->showPoint(x, y1, y2);
}

void PlotWindowViews::ClearPoint(CObject* table) {
    if (CDataSelector* t = Table(table)) t->clearPoint();
}

void PlotWindowViews::LeaveTable(CObject* table) {
    CDataSelector* t = Table(table);
    if (t == nullptr) return;
    t->Deselect();
    if (gGopher == t) t->Deactivate();
}

void PlotWindowViews::RefreshCell(CObject* table, int32_t row, int32_t column) {
    if (CDataSelector* t = Table(table)) t->refreshCell(row, column);
}

Boolean PlotWindowViews::SignalBoxOpen(CObject* box) {
    return box != nullptr && member(box, CSignalBox) && static_cast<CSignalBox*>(box)->shown;
}

void PlotWindowViews::ToggleSignalBox(CObject* box) {
    if (box == nullptr || !member(box, CSignalBox)) return;
    CSignalBox* b = static_cast<CSignalBox*>(box);
    if (b->shown)
        b->CloseWind(b->window);
    else
        b->Voila();
}

void PlotWindowViews::EditCloneHost(CObject* enclosure, Boolean cloneTool) {
    if (enclosure == nullptr || !member(enclosure, CKorvanDlgPane)) return;
    CKorvanDlgPane* host = static_cast<CKorvanDlgPane*>(enclosure);
    if (cloneTool) {
        host->BecomeGopher(true);
        host->Enable();
    } else {
        host->Disable();
    }
}

namespace {

// A clone of a block's plotter graph on a dialog canvas, worksheet or notebook.
CPane* MakeGraphClonePane(CView* canvas, CBureaucrat* supervisor, CBlock* block, CObject* plotter, const Rect& r) {
    if (!member(plotter, CGrafData)) return nullptr;
    auto* pane = new CPlotPane;
    pane->IPlotPane(canvas, supervisor, static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top),
                    r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, block, static_cast<CGrafData*>(plotter), nullptr,
                    nullptr, true);
    return pane;
}

}  // namespace

void InstallPlotWindows() {
    SetPlotViews(&sViews);
    SetPlotClonePaneMaker(MakeGraphClonePane);
}
void RemovePlotWindows() {
    SetPlotViews(nullptr);
    SetPlotClonePaneMaker(nullptr);
}
