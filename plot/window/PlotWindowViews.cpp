// plot/window/PlotWindowViews.cpp
#include "plot/window/PlotWindowViews.h"

#include <vector>

#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/PlotClonePanes.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/views/CCorner.h"
#include "framework/windows/CDirectorOwner.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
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

// Yields the plot box, or nullptr for a null pointer or an object of another class, so the window
// methods below quietly do nothing when the plotter has no window of this kind.
CPlotBox* Box(CObject* window) {
    return window != nullptr && member(window, CPlotBox) ? static_cast<CPlotBox*>(window) : nullptr;
}

// The one instance that InstallPlotWindows registers by address. It holds static storage, so the
// registered pointer stays good until RemovePlotWindows clears it.
PlotWindowViews sViews;

}  // namespace

// Builds the box at the plot's saved rectangle and graph fraction. With `hidden` the box is still
// built and returned, only not activated; a nullptr result means there is no application or
// desktop.
CObject* PlotWindowViews::OpenWindow(CGrafData* plot, Boolean hidden) {
    // Without a desktop (a headless run) no window can be shown.
    if (gApplication == nullptr || gDesktop == nullptr) return nullptr;
    CPlotBox* box = new CPlotBox;
    // If building fails, the plot's three view pointers are cleared before the box is disposed, so
    // the plot keeps no pointer to freed views.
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
    // Two fields share one name: the plot's `plotWindow` holds the CPlotBox, while the box's own
    // `plotWindow` is the window that is shown and hidden.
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
        // Must be set before Close, which runs at once. This flag is what sets the call apart from
        // CloseWindow with `quitting` true.
        box->plotGoing = true;
        box->Close(true);
    }
}

void PlotWindowViews::SetNewTitle(CObject* window, ConstStr255Param) {
    // The title passed in is ignored; the box's SetNewTitle takes no argument and finds the text
    // itself.
    if (CPlotBox* box = Box(window)) box->SetNewTitle();
}

// On false, for no box or a hidden window, the outputs are left untouched, so a caller must test
// the result before reading them. The last rectangle is not filled in at all, which agrees with
// `hasBox` being set to false.
Boolean PlotWindowViews::WindowGeometry(CObject* window, Rect* aperture, double* fraction, Boolean* hasBox, Rect*) {
    CPlotBox* box = Box(window);
    if (box == nullptr || !box->plotWindow->IsVisible()) return false;
    LongRect interior;
    box->plotWindow->GetInterior(&interior);
    // The interior is in the window's own long coordinates; this turns it into the short global
    // rectangle the caller gets.
    box->plotWindow->FrameToGlobalR(&interior, aperture);
    *fraction = box->graphFraction;
    *hasBox = false;
    return true;
}

void PlotWindowViews::RedrawPaletteItem(CObject* palette, int32_t command) {
    if (palette == nullptr || !member(palette, CPlotPalette)) return;
    CPlotPalette* p = static_cast<CPlotPalette*>(palette);
    // This redraw comes from outside a normal draw pass, so the palette's port and coordinates
    // have to be made current before DrawItem.
    p->Prepare();
    p->DrawItem(static_cast<int16_t>(command - kPaletteFirstCommand));
}

// Finds where a palette button's popup menu should open, in global coordinates. It returns false
// and leaves `where` alone if the object is no palette or the command is not one of its cells.
Boolean PlotWindowViews::PalettePopupPlace(CObject* palette, int32_t command, Point* where) {
    if (palette == nullptr || !member(palette, CPlotPalette)) return false;
    CPlotPalette* p = static_cast<CPlotPalette*>(palette);
    const int16_t cell = static_cast<int16_t>(command - kPaletteFirstCommand);
    // Commands count up from kPaletteFirstCommand: with 12 cells, offsets 0 to 11 pass, while a
    // command just below the first gives -1 and is turned away.
    if (cell < 0 || cell >= p->CellCount()) return false;
    const Rect box = p->CellBox(cell);
    // Just below the button's grid line, so the menu hangs from the button it belongs to.
    LongRect at{box.bottom + 1, box.left, box.bottom + 1, box.left};
    Rect global;
    // The rectangle is a single point: a cell with bottom 40 and left 16 gives 41, 16, 41, 16.
    // Only its top left is used afterwards, as v and then h.
    p->FrameToGlobalR(&at, &global);
    *where = Point{global.top, global.left};
    return true;
}

void PlotWindowViews::RedrawPaletteTriangles(CObject* palette) {
    if (palette == nullptr || !member(palette, CPlotPalette)) return;
    CPlotPalette* p = static_cast<CPlotPalette*>(palette);
    p->Prepare();
    p->DrawTriangles();
}

// Adds the corner, the palette and, given an owner and a desktop, the trace window to an
// initialised pane. Each part is stored in the pane only after its own initialiser returns.
// `table` may be null, as it is for a graph clone.
void MakeGraphParts(CPlotPane* pane, CDirectorOwner* boxOwner, CBureaucrat* paneSupervisor, CPane* table) {
    constexpr int16_t kCornerSize = 20;
    CCorner* corner = new CCorner;
    // A 20 by 20 square in the bottom left: in a pane 200 high its top is at 180. The pane must
    // already have its height.
    corner->ICorner(pane, pane, pane, table, kCornerSize, kCornerSize, 0, static_cast<int16_t>(pane->height - kCornerSize));
    pane->corner = corner;
    CPlotPalette* palette = new CPlotPalette;
    palette->IPlotPalette(pane, pane, pane->plotModel);
    pane->palette = palette;
    // PlacePalette is a method of the pane and is given no palette, so `pane->palette` is set
    // first.
    pane->PlacePalette();
    // Without a desktop (a run without windows) there is nowhere to show the trace window.
    if (boxOwner == nullptr || gDesktop == nullptr) return;
    CSignalBox* box = new CSignalBox;
    box->ISignalBox(boxOwner, pane->plotModel, pane, table, paneSupervisor);
    pane->signalBox = box;
}

namespace {

// The counterpart of Box for data tables: null or another class gives nullptr, and the calls below
// then do nothing.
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
    // Deactivated only if the table holds the keyboard focus; otherwise some other view is the
    // gopher and is left as it is.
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

// Turning the clone tool on gives the host pane the focus and enables it; turning it off only
// disables it.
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

// The table clones of `plot` other than `skip`: the scroll frames in its block's list of
// clone panes whose table shows this plotter; collected first, as redrawing or disposing
// one may change the list.
std::vector<CScrollIntercept*> TableClones(CGrafData* plot, CObject* skip) {
    std::vector<CScrollIntercept*> clones;
    if (plot == nullptr || plot->itsBlock == nullptr) return clones;
    for (CObject* o : ServerPanes(plot->itsBlock)) {
        // `skip` is compared with the scroll frame, not with the table inside it, so a caller must
        // pass the frame to leave a clone out.
        if (o == skip || !member(o, CScrollIntercept)) continue;
        auto* frame = static_cast<CScrollIntercept*>(o);
        CDataSelector* table = Table(frame->panorama);
        if (table != nullptr && table->clone && table->plot == plot) clones.push_back(frame);
    }
    return clones;
}

// Casts without a check, so use it only on frames from TableClones, whose panorama has already
// passed Table.
CDataSelector* TableOf(CScrollIntercept* frame) { return static_cast<CDataSelector*>(frame->panorama); }

}  // namespace

// The base class handles its own clones first, then the table clones follow here. `includeBottom`
// matters only to the base call.
void PlotWindowViews::ChangeClones(CGrafData* plot, CObject* skip, Boolean includeBottom) {
    PlotPaneViews::ChangeClones(plot, skip, includeBottom);
    for (CScrollIntercept* frame : TableClones(plot, skip)) {
        TableOf(frame)->refreshBounds();
        frame->Refresh();
    }
}

void PlotWindowViews::DisposeClones(CGrafData* plot, CObject* skip) {
    PlotPaneViews::DisposeClones(plot, skip);
    for (CScrollIntercept* frame : TableClones(plot, skip)) {
        // The border is refreshed while the frame still exists; after DisposeServerPane it can't
        // be touched.
        frame->RefreshBorder();
        DisposeServerPane(plot->itsBlock, frame);
    }
}

void PlotWindowViews::DrawOnePtInClones(CGrafData* plot, int32_t signal) {
    PlotPaneViews::DrawOnePtInClones(plot, signal);
    // A null `skip` matches no frame, so every table clone of the plot is updated.
    for (CScrollIntercept* frame : TableClones(plot, nullptr)) TableOf(frame)->refreshData(signal);
}

void PlotWindowViews::FinishClones(CGrafData* plot) {
    PlotPaneViews::FinishClones(plot);
    for (CScrollIntercept* frame : TableClones(plot, nullptr)) frame->Refresh();
}

namespace {

// A clone of a block's plotter graph or data table on a dialog canvas, worksheet or
// notebook. The table sits in a framed scroll pane of the clone's size, as a cloned
// dialog table does.
CPane* MakePlotClonePane(CView* canvas, CBureaucrat* supervisor, CBlock* block, CObject* plotter, int16_t kind,
                         const Rect& r) {
    if (!member(plotter, CGrafData)) return nullptr;
    // For a rectangle with top 10, left 20, bottom 110 and right 220 the clone is 200 wide and 100
    // high.
    const auto width = static_cast<int16_t>(r.right - r.left), height = static_cast<int16_t>(r.bottom - r.top);
    if (kind == kPlotTableItemKind) {
        CScrollIntercept* scroll = NewFramedScrollIntercept(canvas, supervisor, r);
        auto* table = new CDataSelector;
        table->IDataSelector(scroll, canvas, static_cast<CGrafData*>(plotter), block, true);
        table->FitToEnclosure(true, true);
        table->SetWantsClicks(true);
        table->SetCanBeGopher(true);
        scroll->InstallPanorama(table);
        // The frame is returned, not the table. TableClones relies on this: it looks for frames in
        // the block's list and reaches the table through `panorama`.
        return scroll;
    }
    if (kind != kPlotPaneViewKind) return nullptr;
    auto* pane = new CPlotPane;
    pane->IPlotPane(canvas, supervisor, width, height, r.left, r.top, sizFIXEDLEFT, sizFIXEDTOP, block, static_cast<CGrafData*>(plotter), nullptr,
                    nullptr, true);
    // The clone's trace window belongs to the document of the canvas, the first owner of
    // directors up the canvas's chain.
    CDirectorOwner* owner = nullptr;
    // The search starts at the supervisor itself. If no director owner is found, `owner` stays
    // null and MakeGraphParts leaves out the trace window.
    for (CBureaucrat* b = supervisor; b != nullptr && owner == nullptr; b = b->supervisor)
        if (member(b, CDirectorOwner)) owner = static_cast<CDirectorOwner*>(b);
    TRY {
        MakeGraphParts(pane, owner, supervisor, nullptr);
    } CATCH {
        pane->Dispose();
    } ENDTRY
    return pane;
}

}  // namespace

// A graph clone cut loose from its plotter: disposed later, it leaves the plotter alone,
// and its trace window keeps no place for it.
bool LetGoOfPlotter(CView* view) {
    // False means nothing was changed: the view is no plot pane, or it is not a clone.
    if (!member(view, CPlotPane)) return false;
    auto* pane = static_cast<CPlotPane*>(view);
    if (!pane->clone) return false;
    // `signalBoxGone` is tested before `member`, which has to read the object and so needs a box
    // that still exists.
    if (pane->signalBox != nullptr && !pane->signalBoxGone && member(pane->signalBox, CSignalBox))
        static_cast<CSignalBox*>(pane->signalBox)->plot = nullptr;
    pane->plotModel = nullptr;
    return true;
}

// Registers the views and the two clone functions together; RemovePlotWindows must undo the same
// three.
void InstallPlotWindows() {
    SetPlotViews(&sViews);
    SetPlotClonePaneMaker(MakePlotClonePane);
    SetPlotCloneLetGo(LetGoOfPlotter);
}
void RemovePlotWindows() {
    SetPlotViews(nullptr);
    SetPlotClonePaneMaker(nullptr);
    SetPlotCloneLetGo(nullptr);
}
