// plot/pane/PlotPaneCommands.cpp: the commands of the graph (the palette's and the menus'),
// the three popups, copying and clearing pictures, and printing on the plot window's pages.
#include <cmath>
#include <string>

#include "framework/core/CBureaucrat.h"
#include "framework/text/CClipboard.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "framework/menus/CBartender.h"
#include "framework/core/CMouseTask.h"
#include "framework/core/SystemInfo.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotPane.h"
#include "plot/pane/PlotPopups.h"
#include "plot/pane/PlotTasks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int32_t kCmdCut = 18, kCmdCopy = 19, kCmdClear = 21;
constexpr int32_t kCmdSignalBox = 3001, kCmdLogAxes = 3002, kCmdDialog = 3003, kCmdGrid = 3004, kCmdKey = 3005;
constexpr int32_t kCmdAutoX = 3006, kCmdAutoY = 3007, kCmdAutoBoth = 3008, kCmdZoomIn = 3009, kCmdZoomOut = 3010;
constexpr int32_t kCmdDrawSignal = 3011, kCmdPushPicture = 3012;
// Popup answers are these bases plus the choice. Grid setting 2 is command 8002, and signal 3 in
// the drawing popup is 8022, so subtracting the base gives back the setting or the signal number.
constexpr int32_t kCmdGridNone = 8000, kCmdLogX = 8011, kCmdDrawFirst = 8019;
constexpr int32_t kCmdPaste = 20, kCmdSelectAll = 23;
constexpr int32_t kCmdPublish = 9000, kCmdPublisherOptions = 9002;
// The model's own commands: Save, Save As, Revert, the publishers list and sensitivity.
constexpr int32_t kCmdSaveModel = 5, kCmdSaveModelAs = 6, kCmdRevertModel = 7;
constexpr int32_t kCmdModelPublishers = 2019, kCmdModelSensitivity = 2027;
constexpr int16_t kPlotPaneCommandsUndoRescale = 29;
// The program's popup menus of the graph.
constexpr int16_t kGridMenu = 66, kDrawSignalMenu = 67, kLogAxesMenu = 68;
// The texts of the edit items while the graph is the gopher, from string list 700.
constexpr int16_t kEditTextsList = 700;
constexpr int16_t kPasteText = 3, kCutText = 5, kCopyText = 6, kClearText = 7, kClearLiveText = 32;
constexpr int16_t kPublisherOptionsText = 23;
// gSystem's flags: the system has the edition manager.
constexpr uint8_t kHasEditionManager = 1 << 5;

// Bar plots have no logarithmic axes: these items are disabled on them.
constexpr bool IsLinearOnlyOnBars(int32_t c) { return (c >= 8011 && c <= 8013) || (c >= 8016 && c <= 8019); }

// DoCommand commits an open text edit before running a command outside this set. Select All is 23,
// just past the range, so it ends the edit too.
constexpr bool IsEditCommand(int32_t c) { return (c >= 16 && c <= 22) || c == 20008; }

// A menu command takes item `index` of the edit texts; an empty item leaves it as it is.
void SetCmdTextFromList(int32_t command, int16_t index) {
    Str255 text;
    GetIndString(text, kEditTextsList, index);
    // Byte 0 of a Str255 is its length. GetIndString hands back an empty string when the list or
    // the index does not exist, so a missing resource keeps the item's present text.
    if (text[0] > 0) gBartender->SetCmdText(command, text);
}

// A popup opens under its palette button; a graph without a palette takes the fixed point.
Point PopupPlace(CPlotPane* pane, int32_t command, int16_t h, int16_t v) {
    Point under;
    if (ThePlotViews().PalettePopupPlace(pane->palette, command, &under)) return under;
    // A rectangle with equal corners stands for the single point h, v, so the pane's rectangle
    // conversion can turn it into global coordinates. Rectangles and points both name the vertical
    // value first.
    LongRect r{v, h, v, h};
    Rect g;
    pane->FrameToGlobalR(&r, &g);
    return Point{g.top, g.left};
}

}  // namespace

// Runs a command in two stages: first it ends whatever mode the last command left behind and
// brings the plot's window forward, then the switch does the work. Rescaling commands record a
// task with the old limits, while the grid, key and popup commands call dropUndo instead. Numbers
// the switch does not know go to CPanoramaPlus.
void CPlotPane::DoCommand(int32_t theCommand) {
    if (editing && !IsEditCommand(theCommand)) CommitEdit(false, 0);
    // Zooming and signal drawing are modes that wait for the mouse. Both are switched off here, so
    // choosing another command cancels them; Zoom In and Draw Signal set their own mode again
    // below.
    zoomMode = false;
    drawingSignal = 0;
    // The window is cast to a director only after the class test, since plotWindow may be null or
    // of another class.
    CDirector* box = plotWindow != nullptr && member(plotWindow, CDirector) ? static_cast<CDirector*>(plotWindow) : nullptr;
    if (box != nullptr && !box->IsActive()) box->Activate();
    SetPlotBackground();

    auto markChanged = [&] {
        if (ownerBlock != nullptr && ownerBlock->itsWorkSht != nullptr) ownerBlock->itsWorkSht->SetDirty();
    };
    auto dropUndo = [&] {
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
    };
    // The plotter's other graphs (its window's, its clones) show the change too.
    auto othersFollow = [&] {
        // The model's own pane is marked and redrawn here when the command came to a different
        // pane, such as a clone. When this pane is the model's own, the caller has already seen to
        // it.
        if (plotModel->graphPane != nullptr && plotModel->graphPane != this) {
            ThePlotViews().MarkPictureStale(plotModel->graphPane);
            ThePlotViews().RefreshJustPlot(plotModel->graphPane, true);
        }
        plotModel->changePlots(this, nullptr, true);
    };
    // The limits are copied before the switch because autoscaling and backing off change them in
    // the model. Taken later, the undo task would hold the new limits and have nothing to go back
    // to.
    const PlotLimits before = PlotLimits::Of(*plotModel);
    auto recordRescale = [&] {
        CRescaleTask* task = new CRescaleTask;
        const double* v = before.v;
        task->IRescaleTask(kPlotPaneCommandsUndoRescale, this, plotModel, v[0], v[1], v[2], v[3], v[4], v[5]);
        NotifyPaneTask(this, task);
        markChanged();
    };

    switch (theCommand) {
    case kCmdSaveModel: case kCmdSaveModelAs: case kCmdRevertModel: case kCmdModelPublishers: case kCmdModelSensitivity: {
        // The plot is saved with its model: these act on the model the owning block lies in.
        CWorkSht* ws = ownerBlock != nullptr ? ownerBlock->itsWorkSht : nullptr;
        // Without an owning block, worksheet or document there is no model to act on, and the
        // command takes the inherited route.
        if (ws != nullptr && ws->modelDoc != nullptr) ws->modelDoc->DoCommand(theCommand);
        else CPanoramaPlus::DoCommand(theCommand);
        return;
    }
    case kCmdCut: cut(); markChanged(); return;
    case kCmdCopy: copy(); return;
    case kCmdClear: clear(); markChanged(); return;
    case kCmdSignalBox: ThePlotViews().ToggleSignalBox(signalBox); return;
    case kCmdLogAxes: {
        PlotPopup popup = PopupFromMenu(kLogAxesMenu);
        popup.where = PopupPlace(this, kCmdLogAxes, 17, 15);
        popup.supervisor = this;
        const bool bar = plotModel->plotType == kBarPlot;
        const OGPRecord& a = plotModel->axes;
        for (PlotPopupItem& item : popup.items) {
            // The item's number gives the axis: 8011 is X, 8012 is Y and 8013 is Y2, counted here
            // from 0. ChangeLog below counts from 1, so choosing 8012 calls ChangeLog(2).
            const int32_t axis = item.command - kCmdLogX;
            item.checked = (axis == 0 && a.xLog) || (axis == 1 && a.yLog) || (axis == 2 && a.y2Log);
            if (bar && IsLinearOnlyOnBars(item.command)) item.enabled = false;
        }
        const int32_t result = ChoosePopup(popup);
        if (result > 8010) plotModel->ChangeLog(result - 8010);
        dropUndo();
        markChanged();
        return;
    }
    case kCmdDialog:
        if (ownerBlock != nullptr) ownerBlock->OpenDialogBox(true);
        dropUndo();
        return;
    case kCmdGrid: {
        PlotPopup popup = PopupFromMenu(kGridMenu);
        popup.where = PopupPlace(this, kCmdGrid, 45, 16);
        popup.supervisor = this;
        for (PlotPopupItem& item : popup.items) item.checked = item.command == kCmdGridNone + plotModel->grid;
        const int32_t result = ChoosePopup(popup);
        if (result > 7999) {
            // This compares with the old setting, so it has to come before the assignment below.
            // Choosing the grid already in use does not make the picture stale.
            if (result != kCmdGridNone + plotModel->grid) {
                pictureStale = true;
                Refresh();
            }
            // Strip charts are drawn without a grid, so whatever was chosen they store 0. For
            // other plots 8002 stores 2.
            plotModel->grid = static_cast<int16_t>(plotModel->plotType == kStripChart ? 0 : result - kCmdGridNone);
            othersFollow();
        }
        dropUndo();
        markChanged();
        return;
    }
    case kCmdKey:
        plotModel->showKey = !plotModel->showKey;
        jiggleKey(plotModel->showKey);
        // drawMuch draws the key into the recorded picture, so a replay would still show the old
        // state; the stale mark makes the next Draw record again.
        pictureStale = true;
        ThePlotViews().RedrawPaletteItem(palette, kCmdKey);
        othersFollow();
        dropUndo();
        markChanged();
        return;
    case kCmdAutoX:
        if (plotModel->doAutoscaleX()) recordRescale();
        return;
    case kCmdAutoY:
        if (plotModel->doAutoscaleY()) recordRescale();
        return;
    case kCmdAutoBoth: {
        // Both calls are made before the test. Written inside the condition, a true result for X
        // would skip the Y axis. One task then covers both changes.
        const Boolean x = plotModel->doAutoscaleX();
        const Boolean y = plotModel->doAutoscaleY();
        if (x || y) recordRescale();
        return;
    }
    case kCmdZoomIn: zoomMode = true; return;
    case kCmdZoomOut:
        if (backOff()) recordRescale();
        return;
    case kCmdDrawSignal: {
        // The menu's own items give way to one item per signal.
        PlotPopup popup = PopupFromMenu(kDrawSignalMenu);
        popup.items.clear();
        popup.where = PopupPlace(this, kCmdDrawSignal, 170, 15);
        popup.supervisor = this;
        for (int32_t i = 1; i <= plotModel->signalCount; ++i) {
            // The popup counts signals from 1 and the model from 0. Hidden signals, functions and
            // signals with fewer than two points stay in the list but disabled, so the numbering
            // has no gaps.
            const PlotSignalRec* s = plotModel->Signal(i - 1);
            const bool usable = s != nullptr && s->state != kSignalHidden && s->pointCount >= 2 && !s->function;
            popup.items.push_back({std::to_string(i), kCmdDrawFirst + i, usable, false});
        }
        const int32_t result = ChoosePopup(popup);
        // Choosing 8022 stores 3. Zero means that no signal is being drawn, which is why the
        // stored number starts at 1.
        if (result > kCmdDrawFirst) drawingSignal = static_cast<uint8_t>(result - kCmdDrawFirst);
        dropUndo();
        markChanged();
        return;
    }
    case kCmdPushPicture: plotModel->PushPicButton(); markChanged(); return;
    case kCmdPublish:
        createPublisher();
        dropUndo();
        markChanged();
        return;
    case kCmdPublisherOptions:
        doOptions();
        dropUndo();
        markChanged();
        return;
    default: CPanoramaPlus::DoCommand(theCommand); return;
    }
}

// The inherited method runs first, and the settings here are laid over its result. Publishing
// needs both the edition manager and an owning block.
void CPlotPane::UpdateMenus() {
    CPanoramaPlus::UpdateMenus();
    if ((gSystem.flags1 & kHasEditionManager) != 0 && ownerBlock != nullptr) {
        // A graph with no section can be published; one that has a section gets the options item
        // instead, with its own wording when the state is 1.
        if (sectionState == 0) {
            gBartender->EnableCmd(kCmdPublish);
        } else {
            gBartender->EnableCmd(kCmdPublisherOptions);
            if (sectionState == 1) SetCmdTextFromList(kCmdPublisherOptions, kPublisherOptionsText);
        }
    }
    // Cut is enabled here for the picture pages. On page 1 clearing drops the plotted data as
    // well, and the Clear item gets a different text there.
    if (page > 1) gBartender->EnableCmd(kCmdCut);
    gBartender->EnableCmd(kCmdClear);
    gBartender->EnableCmd(kCmdCopy);
    gBartender->DisableCmd(kCmdSelectAll);
    SetCmdTextFromList(kCmdCut, kCutText);
    SetCmdTextFromList(kCmdCopy, kCopyText);
    SetCmdTextFromList(kCmdPaste, kPasteText);
    SetCmdTextFromList(kCmdClear, page == 1 ? kClearLiveText : kClearText);
}

// The result may be null when the page holds no picture. The handle stays in the model's table, so
// callers must not dispose of it.
PicHandle CPlotPane::PagePicture() const {
    return plotModel->pictures[PictureSlotOfPage(page)];
}

// The copy has to come first, because clear kills the very picture that copy hands to the
// clipboard.
void CPlotPane::cut() {
    copy();
    clear();
}

void CPlotPane::copy() {
    // Page 1 shows the live graph, whose recording may lag behind the data, so it is recorded
    // afresh without drawing on the screen.
    if (page == 1 && pictureStale) BuildPict(false);
    PicHandle picture = PagePicture();
    // This test stands before the scrap is emptied, so copying a page without a picture leaves the
    // clipboard as it was.
    if (picture == nullptr || gClipboard == nullptr) return;
    gClipboard->EmptyGlobalScrap();
    gClipboard->PutData('PICT', reinterpret_cast<Handle>(picture));
}

// On page 1 this empties the whole plot. On another page it removes that one picture and moves the
// later ones down.
void CPlotPane::clear() {
    if (page == 1) {
        clearAllPlots();
        return;
    }
    const int n = PictureSlotOfPage(page);
    if (plotModel->pictures[n] == nullptr) return;
    KillPicture(plotModel->pictures[n]);
    // Clearing slot 2 moves slot 3 to 2 and slot 4 to 3. Slot 4 must then be set to null, or two
    // slots would hold the same handle and it could be killed twice.
    for (int i = n; i < 4; ++i) plotModel->pictures[i] = plotModel->pictures[i + 1];
    plotModel->pictures[4] = nullptr;
    Refresh();
}

void CPlotPane::clearAllPlots() {
    for (PicHandle& p : plotModel->pictures)
        if (p != nullptr) {
            // The slot is emptied along with the kill, since Draw and copy take any non-null slot
            // for a live picture.
            KillPicture(p);
            p = nullptr;
        }
    plotModel->DropData();
    pictureStale = true;
    Refresh();
    if (plotWindow != nullptr && dataTable != nullptr) {
        ThePlotViews().RefreshBounds(dataTable);
        ThePlotViews().RefreshTable(dataTable);
    }
}

// Shrinks the pane to fit the paper, keeping its proportions nearly unchanged. The original size
// waits in printWidth and printHeight until DonePrinting restores it; two zeros there mean that
// nothing was resized.
void CPlotPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    printWidth = printHeight = 0;
    const int16_t Pw = printPageWidth, Ph = printPageHeight;
    if (Pw > 0 && width > Pw) {
        printWidth = width;
        printHeight = height;
        const int16_t dh = static_cast<int16_t>((Pw - 1) - width);
        // ChangeSize takes differences, not sizes. A 600 by 400 pane on a page 500 wide gets dh =
        // 499 - 600 = -101 and dv = 331 - 400 = -69, making it 499 by 331.
        const int16_t dv = static_cast<int16_t>(static_cast<int32_t>(std::trunc((Pw - 1) / static_cast<double>(width) * height - 1.0)) - height);
        const Rect delta{0, 0, dv, dh};
        ChangeSize(&delta, false);
    }
    if (Ph > 0 && height > Ph - 32) {
        // The size is saved here only if the width step did not do so. Otherwise the already
        // shrunken size would replace the original.
        if (printWidth == 0 && printHeight == 0) {
            printWidth = width;
            printHeight = height;
        }
        // On a page 700 high, heights up to 668 pass. A pane 500 wide and 800 high is cut to 643,
        // and its width to trunc(643 / 800 * 500 - 1) = 400.
        const int16_t A = static_cast<int16_t>(Ph - 57);
        const int16_t dh = static_cast<int16_t>(static_cast<int32_t>(std::trunc(A / static_cast<double>(height) * width - 1.0)) - width);
        const Rect delta{0, 0, static_cast<int16_t>(A - height), dh};
        ChangeSize(&delta, false);
    }
    CPanorama::AboutToPrint(firstPage, lastPage);
}

// Prints the window title on the first line, the graph 20 pixels lower, and a frame around it. The
// page field selects the picture to draw, so it takes the printed page's number for the duration
// and is put back at the end.
void CPlotPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    const int16_t savedPage = page;
    page = pageNum;
    Prepare();
    Str255 title{0};
    if (CView* w = GetTCLWindow(); w != nullptr && member(w, CWindow)) static_cast<CWindow*>(w)->GetTitle(title);
    {
        const KeptTextState kept;   // the plot printed under the title finds the page's text
        MoveTo(1, 14);
        TextMode(srcCopy);
        TextFont(0);
        TextFace(bold);
        TextSize(12);
        Rect clip{0, 0, height, pageWidth};
        ClipRect(&clip);
        DrawString(title);
    }
    Prepare();
    Offset(0, 20, false);
    // The base class is told page 1 whatever the number, because each picture page fills one sheet
    // and the page field has already chosen it.
    CPanorama::PrintPage(1, pageWidth, pageHeight, printer);
    ForceNextPrepare();
    Prepare();
    // The frame's right and bottom lines fall one pixel outside the pane, so the rectangle is one
    // larger each way, and the clip is widened to match or those lines would be lost.
    Rect around{0, 0, static_cast<int16_t>(height + 1), static_cast<int16_t>(width + 1)};
    ClipRect(&around);
    FrameRect(&around);
    // Undoes the shift of 20 made above; the two must stay equal or the pane would wander with
    // each printed page.
    Offset(0, -20, false);
    page = savedPage;
}

void CPlotPane::DonePrinting() {
    if (printWidth != 0 || printHeight != 0) {
        // The difference between the saved and the present size brings the pane back, however many
        // of the two fitting steps were taken.
        const Rect delta{0, 0, static_cast<int16_t>(printHeight - height), static_cast<int16_t>(printWidth - width)};
        ChangeSize(&delta, false);
    }
    printWidth = printHeight = 0;
    CPanorama::DonePrinting();
}
