// plot/pane/PlotPaneClicks.cpp: the regions of the graph, click dispatch, cursors, the
// readout with its stick and the editing of axis limits and labels in place.
#include <algorithm>
#include <cstring>

#include "framework/core/CMouseTask.h"
#include "framework/views/CPaneBorder.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "framework/windows/ShellForWindows.h"
#include "model/worksheet/WorksheetView.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotEditBox.h"
#include "plot/pane/CPlotPane.h"
#include "modelwindow/CStringTask.h"
#include "plot/pane/PlotTasks.h"
#include "plot/series/OGPData.h"
#include "plot/utilities/PlotDrawing.h"
#include "shell/ErrorAlert.h"
#include "shell/host/Cursors.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {

// Error alerts of limit editing.
constexpr int16_t kErrLogMinimum = 41;
constexpr int16_t kErrNotANumber = 103;
constexpr int16_t kErrMinimumNotBelow = 137;
constexpr int16_t kErrMaximumNotAbove = 138;
// Cursors of the plot area in zoom and drawing mode.
constexpr int16_t kZoomCursor = 259;
constexpr int16_t kDrawCursor = 266;
constexpr int16_t kCrossCursor = 2;    // crossC
constexpr int16_t kIBeamCursor = 1;    // iBeamC
constexpr int16_t kHandCursor = 200;   // handC
// Undo names.
constexpr int16_t kPlotPaneClicksUndoZoom = 26;
constexpr int16_t kCloneArrowTool = 17;
constexpr int16_t kUndoRescale = 29;
constexpr int16_t kUndoSlide = 31;
constexpr int16_t kUndoDraw = 34;

void ShowCursorResource(int16_t id) {
    if (CursHandle c = GetCursor(id)) mySetCursor(*c);   // a missing cursor leaves it as it is
}

// Gives null both for no window and for an object that is not a CDirector, so a caller has to test
// the result before using it.
CDirector* Director(CObject* window) {
    return window != nullptr && member(window, CDirector) ? static_cast<CDirector*>(window) : nullptr;
}

}  // namespace

// Maps a pane point to 0 (nothing), 1 to 6 (limits: x min, x max, y max, y min, y2 max, y2 min), 7
// (page corner), 8 (plot area) or 9 to 12 (x, y1 and y2 names, title). The order of the tests
// matters where boxes overlap. In a pane 400 by 300, region 8 spans h 64 to 336 and v 39 to 251,
// and since it is tested first it takes rows 39 and 40 from the title box, which reaches down to v
// 40.
int16_t CPlotPane::whatRegion(Point pt, Boolean readout) {
    const int h = pt.h, v = pt.v, W = width, H = height;
    if (h > 63 && h <= W - 64 && v > 38 && v <= H - 49) return 8;
    // A readout caller gets just 8 or 0, so it can't mistake a label or a limit for a place on the
    // graph.
    if (readout || h < 0 || v < 0 || h > W || v > H) return 0;
    if (h < 21 && v >= H - 20) return 7;
    if (v >= H - 48 && v <= H - 38 && h > 54 && h <= W - 55) {
        if (h < 86) return 1;
        if (h >= W - 85) return 2;
    }
    if (h > 4 && h < 64 && v > 34 && v <= H - 50) {
        if (v < 56) return 3;
        if (v >= H - 65) return 4;
    }
    if (h > W - 64 && h <= W - 5 && v > 34 && v <= H - 45) {
        if (v < 56) return 5;
        if (v >= H - 65) return 6;
    }
    if (v >= H - 30 && v <= H - 20 && h > 84 && h <= W - 85) return 9;
    if (v > 19 && v < 31 && h > 2 && h < 76) return 10;
    if (v > 19 && v < 31 && h >= W - 70 && h <= W) return 11;
    if (v > 24 && v < 41 && h > 94 && h <= W - 95) return 12;
    return 0;
}

void CPlotPane::SetPlotBackground() {
    if (OnSystemBackground())
        TheShellForWindows().SetSystemBackground();
    else
        BackColor(whiteColor);
}

// Does nothing when no edit is open, so callers such as flipPage need not check first.
void CPlotPane::CommitEdit(Boolean keepEditing, int16_t key) {
    if (editing && editBox != nullptr) static_cast<CPlotEditBox*>(editBox)->accept(keepEditing, key);
}

// Handles a click in a fixed order: take down the stick, finish an open edit, move the focus here,
// then act on the region. Zoom mode is tested before drawing mode, and both before the ordinary
// actions, so in the plot area of page 1 they replace the slide.
void CPlotPane::DoClick(Point hitPt, int16_t, int32_t) {
    SetPlotBackground();
    const int16_t region = whatRegion(hitPt, false);
    // The stick is drawn in XOR mode, so this second drawing removes it. It has to go before the
    // flag is cleared and before anything else changes the pane.
    if (stickShown) {
        drawStick();
        stickShown = false;
    }
    // While an edit is open, a click does no more than commit it. The return keeps the same click
    // from also starting a drag, turning the page or opening another box here.
    if (editing) {
        if (region >= 1 && region <= 6)
            CommitEdit(true, region);
        else
            CommitEdit(false, 0);
        return;
    }
    CDirector* box = Director(plotWindow);
    if (box != nullptr && !box->IsActive()) box->Activate();
    if (dataTable != nullptr) ThePlotViews().LeaveTable(dataTable);
    Activate();
    if (box != nullptr) {
        box->gopher = this;
        plotModel->focusPane = 1;
        BecomeGopher(true);
    }
    // Both Point and LongPt hold v before h, so the braces list the vertical part first; swapping
    // them would still compile.
    const LongPt start{hitPt.v, hitPt.h};
    const LongRect noPin{0, 0, 0, 0};
    // TrackMouse returns after the button is released, so the task has seen its whole gesture by
    // the time it is passed on. The pane does not touch the task after that.
    auto track = [&](CMouseTask* task) {
        TrackMouse(task, &start, &noPin);
        NotifyPaneTask(this, task);
    };
    if (zoomMode && page == 1 && region == 8) {
        AdjustRect(false);
        CMagnify* task = new CMagnify;
        task->IMagnify(kPlotPaneClicksUndoZoom, this, plotModel);
        track(task);
        return;
    }
    // drawingSignal is one more than the signal's index, so that 0 can mean no drawing: a value of
    // 3 draws signal 2.
    if (drawingSignal != 0 && page == 1 && region == 8) {
        CDrawPlot* task = new CDrawPlot;
        task->IDrawPlot(kUndoDraw, this, plotModel, drawingSignal - 1);
        track(task);
        return;
    }
    // Pages other than the first answer to the corner and nothing else, since they have no limits
    // or labels to edit.
    if (page != 1 && region != 7) return;
    switch (region) {
    // Limits are saved here, at the click, and not in ChangeAxis, because Adapt calls ChangeAxis
    // again when the user moves from one limit to the next. The rescale task made at the end
    // therefore gets the limits from before the whole run of edits, not just the last one.
    case 1: case 2: case 3: case 4: case 5: case 6:
        savedLimits[0] = plotModel->axes.xMin;
        savedLimits[1] = plotModel->axes.xMax;
        savedLimits[2] = plotModel->axes.yMin;
        savedLimits[3] = plotModel->axes.yMax;
        savedLimits[4] = plotModel->axes.y2Min;
        savedLimits[5] = plotModel->axes.y2Max;
        ChangeAxis(region);
        break;
    case 7: flipPage(hitPt); break;
    case 8:
        // The slide starts only if the button is still down; a quick click in the plot area
        // changes nothing.
        if (StillDown()) {
            ShowCursorResource(kHandCursor);
            CSlide* task = new CSlide;
            task->ISlide(kUndoSlide, this, plotModel);
            track(task);
        }
        break;
    case 9: case 10: case 11: case 12: ChangeLabel(region); break;
    default: break;
    }
}

// Calls BeginTracking once, KeepTracking for each pass while the button is down, and EndTracking
// once, even if the button was released before the first pass. The pin rectangle is ignored. When
// EndTracking runs, the current and previous points are equal, so a task must measure its movement
// from the start point.
void CPlotPane::TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect*) {
    Prepare();
    LongPt start = *startPt, previous = *startPt, current = *startPt;
    theTask->BeginTracking(&start);
    while (StillDown()) {
        Point mouse;
        GetMouse(&mouse);
        current = LongPt{mouse.v, mouse.h};
        theTask->KeepTracking(&current, &previous, &start);
        previous = current;
    }
    theTask->EndTracking(&current, &previous, &start);
}

void CPlotPane::SetPageFont() { fixFont(1); }

void CPlotPane::flipPage(Point hit) {
    // The edit is committed while the page it belongs to is still the current one.
    CommitEdit(false, 0);
    if (hit.h < hit.v)
        page = static_cast<int16_t>(page == 1 ? 4 : page - 1);
    else
        page = static_cast<int16_t>(page == 4 ? 1 : page + 1);
    Refresh();
    if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    changePage();
}

void CPlotPane::AdjustCursor(Point where, RgnHandle) {
    // A nonzero gPanning is itself the cursor's id and overrides the choice by region for as long
    // as it is set.
    if (gPanning != 0) {
        ChangeCursor(static_cast<int16_t>(gPanning));
        return;
    }
    if (page > 1) {
        InitCursor();
        return;
    }
    LongPt frameHit;
    // The mouse arrives in window coordinates, while whatRegion expects those of the pane's frame.
    WindToFrame(where, &frameHit);
    const int16_t region = whatRegion(Point{static_cast<int16_t>(frameHit.v), static_cast<int16_t>(frameHit.h)}, false);
    if (region == 8) {
        if (zoomMode)
            ShowCursorResource(kZoomCursor);
        else if (drawingSignal != 0)
            ShowCursorResource(kDrawCursor);
        else
            ShowCursorResource(kCrossCursor);
    } else if (region == 0 || region == 7) {
        InitCursor();
        // A tip closed over the graph may have covered the palette's triangles.
        if (gCaptionErased) {
            ThePlotViews().RedrawPaletteTriangles(palette);
            gCaptionErased = false;
        }
    } else {
        ShowCursorResource(kIBeamCursor);
    }
}

// Idle work that feeds the readout: it turns the mouse position into x, y1 and y2 values, moves
// the stick and shows the values in the data table. The sleep limit of 20 makes idle calls come
// often enough to follow the mouse.
void CPlotPane::Dawdle(int32_t* maxSleep) {
    *maxSleep = std::min<int32_t>(*maxSleep, 20);
    // With the clone tool the pane that holds the graph takes the clicks, to move it.
    if (gDrawTool == kCloneArrowTool) {
        ThePlotViews().EditCloneHost(enclosure, true);
        return;
    }
    ThePlotViews().EditCloneHost(enclosure, false);
    if (plotModel->hiddenPart != 0 || page != 1 || dataTable == nullptr) return;
    Prepare();
    Point mouse;
    GetMouse(&mouse);
    LongPt frameHit;
    WindToFrame(mouse, &frameHit);
    const int16_t h = static_cast<int16_t>(frameHit.h), v = static_cast<int16_t>(frameHit.v);
    // A mouse at rest costs nothing: the conversion and the redrawing run only after the position
    // changes.
    if (h == lastMouseH && v == lastMouseV) return;
    lastMouseH = h;
    lastMouseV = v;
    if (whatRegion(Point{v, h}, true) != 8) {
        clearStick();
        ThePlotViews().ClearPoint(dataTable);
        return;
    }
    AdjustRect(true);
    OGPRecord* rec = &plotModel->axes;
    double x = 0, y1 = 0, y2 = 0, ignored = 0;
    y1Series->ScreenToRealWorld(h, v, &x, &y1, rec);
    {
        // The series reads its vertical range from the record's Y1 bounds, so the Y2 limits stand
        // in for them within this block. The braces matter: the Y1 bounds must be back before
        // other code uses the record. With linear axes, Y1 from 0 to 10 and Y2 from 0 to 100, a
        // point at mid-height reads 5 and 50. The x value is the one from the first call; this one
        // is dropped.
        Y2Bounds bounds(rec, true);
        OGPData* series = separateY2 && y2Series != nullptr ? y2Series : y1Series;
        series->ScreenToRealWorld(h, v, &ignored, &y2, rec);
    }
    formStick(h);
    ThePlotViews().ShowPoint(dataTable, x, y1, y2);
}

void CPlotPane::Deactivate() {
    CDirector* box = Director(plotWindow);
    // A window that is closing skips the erasing stroke, but the flag is cleared below in either
    // case.
    if (stickShown && (box == nullptr || !box->closing)) {
        Prepare();
        drawStick();
    }
    stickShown = false;
    CView::Deactivate();
}

// Moves the stick to column h, on time-line plots only. The old stick must be erased before
// stickPosition changes, because drawStick takes its column from that field: going from 120 to 121
// draws at 120 to erase, then at 121 to show.
void CPlotPane::formStick(int16_t h) {
    if (plotModel->plotType != kTimeLine || h == stickPosition) return;
    plotterCleanHouse();
    if (stickShown) drawStick();
    stickShown = true;
    stickPosition = h;
    drawStick();
}

// The flag must be tested first: an extra XOR stroke with no stick on screen would draw one.
void CPlotPane::clearStick() {
    if (plotModel->plotType != kTimeLine || !stickShown) return;
    stickShown = false;
    drawStick();
}

// Toggles the stick: in XOR mode the first call shows it and a second at the same column restores
// the pixels beneath. It neither reads nor sets stickShown, so callers must keep the flag in step.
// The line runs between the plot's top margin of 40 and its bottom margin of 50.
void CPlotPane::drawStick() {
    PenPat(&gCarbonGray);
    PenMode(patXor);
    MoveTo(stickPosition, 40);
    LineTo(stickPosition, static_cast<int16_t>(height - 50));
    plotterCleanHouse();
}

// Drops the stick ahead of a redraw. Call it only while the stick is on screen, as the flag is not
// tested here.
void CPlotPane::zapStick() {
    if (plotModel->plotType != kTimeLine) return;
    stickShown = false;
    GrafPtr port;
    GetPort(&port);
    // What the redraw paints is the clip within the visible region (during an update the
    // visible region is only the part to update); the stick's pixels outside it stay on
    // screen and are taken down here by drawing the stick once more over just them.
    const Rect stick{40, stickPosition, static_cast<int16_t>(height - 50 + 1), static_cast<int16_t>(stickPosition + 1)};
    RgnHandle painted = NewRgn();
    SectRgn(port->clipRgn, port->visRgn, painted);
    RgnHandle left = NewRgn();
    RectRgn(left, &stick);
    DiffRgn(left, painted, left);
    // An empty remainder means the redraw will cover the whole stick, so no stroke is needed.
    if (!EmptyRgn(left)) {
        RgnHandle savedVis = NewRgn(), savedClip = NewRgn();
        CopyRgn(port->visRgn, savedVis);
        CopyRgn(port->clipRgn, savedClip);
        // Replacing the port's visible region confines the stroke to the leftover pixels. CopyRgn
        // changes the region's contents and not the port's handle, and both regions must be
        // restored before returning, or later drawing in this port would stay confined to the
        // stick.
        CopyRgn(left, port->visRgn);
        ClipRect(&stick);
        drawStick();
        CopyRgn(savedVis, port->visRgn);
        SetClip(savedClip);
        DisposeRgn(savedVis);
        DisposeRgn(savedClip);
    }
    DisposeRgn(left);
    DisposeRgn(painted);
}

namespace {

CPlotEditBox* MakeEditBox(CPlotPane* pane) {
    CPlotEditBox* box = new CPlotEditBox;
    box->IPlotEditBox(pane, pane, 80, 13);
    CPaneBorder* border = new CPaneBorder;
    border->IPaneBorder(15, box);
    box->SetBorder(border);
    return box;
}

}  // namespace

// Opens the edit box over limit 1 to 6 with its present value. The box is made on first use and
// then shared with ChangeLabel, so size, mode and length are set again each time. For a Y2 limit
// with no Y2 axis in use it returns with no box opened.
void CPlotPane::ChangeAxis(int16_t region) {
    const int16_t W = width, H = height;
    struct Place { int16_t h, v; double value; };
    const OGPRecord& a = plotModel->axes;
    Place place{};
    switch (region) {
    case 1: place = {35, static_cast<int16_t>(H - 48), a.xMin}; break;
    case 2: place = {static_cast<int16_t>(W - 100), static_cast<int16_t>(H - 48), a.xMax}; break;
    case 3: place = {30, 31, a.yMax}; break;
    case 4: place = {30, static_cast<int16_t>(H - 62), a.yMin}; break;
    case 5: if (!a.y2InUse) return; place = {static_cast<int16_t>(W - 90), 30, a.y2Max}; break;
    case 6: if (!a.y2InUse) return; place = {static_cast<int16_t>(W - 90), static_cast<int16_t>(H - 62), a.y2Min}; break;
    default: return;
    }
    if (editBox == nullptr) editBox = MakeEditBox(this);
    CPlotEditBox* box = static_cast<CPlotEditBox*>(editBox);
    box->Hide();
    // ChangeSize takes differences, not sizes: after a label edit the box is 140 wide, so the
    // right edge moves by -60 to reach 80.
    const Rect resize{0, 0, static_cast<int16_t>(13 - box->height), static_cast<int16_t>(80 - box->width)};
    box->ChangeSize(&resize, false);
    box->Place(place.h, place.v, true);
    box->numberMode = true;
    box->maxLength = 255;
    box->SetValue(place.value);
    box->BecomeGopher(true);
    box->Activate();
    box->Show();
    editing = true;
    // Adapt and newLabel learn from this field where to store the result.
    editedRegion = region;
    pictureStale = true;
}

// The counterpart of ChangeAxis for labels 9 to 12, with the shared box in text mode, 140 wide.
// The Y2 name can't be opened unless the Y2 axis is in use.
void CPlotPane::ChangeLabel(int16_t region) {
    const int16_t W = width, H = height;
    unsigned char* label = nullptr;
    int16_t h = 0, v = 0;
    switch (region) {
    case 9: label = plotModel->xName; h = static_cast<int16_t>(W / 2 - 25); v = static_cast<int16_t>(H - 35); break;
    case 10: label = plotModel->y1Name; h = 3; v = 25; break;
    case 11:
        if (!plotModel->axes.y2InUse) return;
        label = plotModel->y2Name; h = static_cast<int16_t>(W - 70); v = 25;
        break;
    case 12: label = plotModel->title; h = static_cast<int16_t>(W / 2 - 50); v = 23; break;
    default: return;
    }
    if (editBox == nullptr) editBox = MakeEditBox(this);
    CPlotEditBox* box = static_cast<CPlotEditBox*>(editBox);
    box->numberMode = false;
    box->Hide();
    const Rect resize{0, 0, static_cast<int16_t>(13 - box->height), static_cast<int16_t>(140 - box->width)};
    box->ChangeSize(&resize, false);
    box->Place(h, v, true);
    box->SetString(label);
    box->maxLength = 35;
    box->BecomeGopher(true);
    box->Activate();
    box->Show();
    editing = true;
    editedRegion = region;
    pictureStale = true;
}

namespace {

// Stores a new minimum only if it lies strictly below the maximum and, on a logarithmic axis,
// above 0; otherwise it alerts and keeps the old one. With a maximum of 10, an entry of 10 is
// refused.
void StoreMinimum(int16_t region, double value, Boolean logarithmic, double& min, double max) {
    (void)region;
    if (logarithmic && value <= 0)
        error(kErrLogMinimum, nullptr, false);
    else if (value < max)
        min = value;
    else {
        SysBeep(1);
        error(kErrMinimumNotBelow, nullptr, false);
    }
}

// Needs no logarithmic test of its own: a value above a positive minimum is positive too.
void StoreMaximum(double value, double min, double& max) {
    if (value <= min) {
        SysBeep(1);
        error(kErrMaximumNotAbove, nullptr, false);
    } else {
        max = value;
    }
}

}  // namespace

// Stores an edited limit, then either moves the box to the next limit or ends the edit and records
// one rescale task for the whole run. A refused value leaves its limit alone but does not stop
// either path.
void CPlotPane::Adapt(double value, Boolean keepEditing, int16_t key) {
    OGPRecord& a = plotModel->axes;
    if (isItNan(value) != 0) {
        error(kErrNotANumber, nullptr, false);
        // Region 0 matches no case below, so nothing is stored. This is needed because every
        // comparison with a NaN is false, and StoreMaximum would take it as a valid maximum.
        editedRegion = 0;
    }
    switch (editedRegion) {
    case 1: StoreMinimum(1, value, a.xLog, a.xMin, a.xMax); break;
    case 2: StoreMaximum(value, a.xMin, a.xMax); break;
    case 3: StoreMaximum(value, a.yMin, a.yMax); break;
    case 4: StoreMinimum(4, value, a.yLog, a.yMin, a.yMax); break;
    case 5: StoreMaximum(value, a.y2Min, a.y2Max); break;
    case 6: StoreMinimum(6, value, a.y2Log, a.y2Min, a.y2Max); break;
    default: break;
    }
    if (keepEditing) {
        // Without a Y2 axis the cycle stops at 4, as ChangeAxis would open nothing for 5 or 6.
        // Then 4 steps forward to 1 and 1 steps back to 4. After a NaN, region 0 goes forward to 1
        // or back to n.
        const int16_t n = a.y2InUse ? 6 : 4;
        int16_t next = 0;
        if (key == 0 || key == kEditKeyRight || key == kEditKeyDown)
            next = static_cast<int16_t>(editedRegion >= n ? 1 : editedRegion + 1);
        else if (key == kEditKeyLeft || key == kEditKeyUp)
            next = static_cast<int16_t>(editedRegion <= 1 ? n : editedRegion - 1);
        if (next != 0) {
            // The axes are rebuilt with the stored limit before the box moves on. The early return
            // leaves the edit open and makes no task yet.
            BuildPict(true);
            ChangeAxis(next);
            return;
        }
    }
    CPlotEditBox* box = static_cast<CPlotEditBox*>(editBox);
    if (box != nullptr) {
        box->Hide();
        box->Deactivate();
    }
    if (CDirector* director = Director(plotWindow)) director->gopher = this;
    editing = false;
    AdjustRect(false);
    if (dataTable != nullptr) ThePlotViews().RefreshTable(dataTable);
    // An edit made in a clone also redraws the model's own graph pane, since both show the same
    // limits.
    if (clone && plotModel->plotWindow != nullptr && plotModel->graphPane != nullptr)
        ThePlotViews().RefreshJustPlot(plotModel->graphPane, true);
    CRescaleTask* task = new CRescaleTask;
    task->IRescaleTask(kUndoRescale, this, plotModel, savedLimits[0], savedLimits[1], savedLimits[2],
                       savedLimits[3], savedLimits[4], savedLimits[5]);
    NotifyPaneTask(this, task);
}

// Goes through newLabel, so undoing a label creates a string task of its own, with the two texts
// exchanged.
void CPlotPane::RestoreLabel(ConstStr255Param text, int16_t region) {
    editedRegion = region;
    newLabel(text, false, 0);
}

// Writes the text into the model's label for the edited region, records a string task, then ends
// the edit or goes on to the next label. Regions other than 9 to 12 store nothing.
void CPlotPane::newLabel(ConstStr255Param text, Boolean keepEditing, int16_t key) {
    CPlotEditBox* box = static_cast<CPlotEditBox*>(editBox);
    if (box != nullptr) {
        box->Hide();
        box->Deactivate();
    }
    unsigned char* label = nullptr;
    switch (editedRegion) {
    case 9: label = plotModel->xName; break;
    case 10: label = plotModel->y1Name; break;
    case 11: label = plotModel->y2Name; break;
    case 12: label = plotModel->title; break;
    default: return;
    }
    Str255 oldText;
    // The old text must be copied before the label is overwritten in place, as the task needs
    // both. Byte 0 of a Pascal string is its length, hence the one extra byte.
    std::memcpy(oldText, label, label[0] + 1u);
    // Texts are cut to 39 characters here because they also come from RestoreLabel, which bypasses
    // the edit box and its limit of 35.
    const uint8_t n = std::min<uint8_t>(text[0], 39);
    std::memcpy(label + 1, text + 1, n);
    label[0] = n;
    // The plot's title doubles as the window's title, except for a clone.
    if (editedRegion == 12 && !clone && plotWindow != nullptr) ThePlotViews().SetNewTitle(plotWindow, label);
    CStringTask* task = new CStringTask;
    task->IStringTask(kUndoLabel, this, editedRegion, label, oldText);
    task->origin = this;
    NotifyPaneTask(this, task);
    if (!keepEditing || key != 0) {
        // An arrow key (or a click on a limit) ends the label editing as Return does.
        if (CDirector* director = Director(plotWindow)) director->gopher = this;
        editing = false;
        AdjustRect(false);
        plotModel->changePlots(this, dataTable, false);
        Refresh();
        return;
    }
    // Steps 9, 10, 11, 12 and back to 9. Label 11 must be skipped without a Y2 axis: ChangeLabel
    // would return early, leaving the box hidden while editing is still true.
    int16_t next = static_cast<int16_t>(editedRegion >= 12 ? 9 : editedRegion + 1);
    if (next == 11 && !plotModel->axes.y2InUse) next = 12;
    ChangeLabel(next);
}
