// plot/window/CPlotterParts.cpp
#include "plot/window/CPlotterParts.h"

#include <algorithm>

#include "framework/core/CMouseTask.h"
#include "framework/controls/CScrollIntercept.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/WorksheetView.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/window/CPlotBox.h"
#include "shell/host/Cursors.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

// Provides the pane that holds a plot window's graph and data part, and the bar that divides them.
// The main pane tells the window's box of each resize, sets the page strips and hands the keys
// back when editing mode ends. The split bar follows the mouse through a drag task and asks the
// box for a new division on release. Both work on the box's panes, so setPanes has to run before
// Paginate can do anything.
DEFINE_CLASS_INFO(CPlotterDlgPane, CKorvanDlgPane)
DEFINE_CLASS_INFO(CPlotterDragPane, CPane)

void CPlotterDlgPane::IPlotterDlgPane(CView* anEnclosure, CPlotBox* aBox, int16_t aWidth, int16_t aHeight) {
    // A box without a plot, or a plot without a block, leaves the dialog pane with a null
    // worksheet.
    CBlock* block = aBox->plot != nullptr ? aBox->plot->itsBlock : nullptr;
    IKorvanDlgPane(anEnclosure, aBox, aWidth, aHeight, 0, 0, sizELASTIC, sizELASTIC,
                   block != nullptr ? block->itsWorkSht : nullptr);
    FitToEnclosure(true, true);
    SetWantsClicks(true);   // its graph, split bar and table take theirs through it
    LongRect bounds{0, 0, height, width};
    SetBounds(&bounds);
    plotPane = nullptr;
    dataTable = nullptr;
}

void CPlotterDlgPane::AdjustToEnclosure(const Rect* delta) {
    CPanorama::AdjustToEnclosure(delta);
    FitToEnclosure(true, true);
    // The window was resized: the data part keeps its height and the graph takes the change.
    if (supervisor != nullptr && member(supervisor, CPlotBox)) static_cast<CPlotBox*>(supervisor)->resized();
}

void CPlotterDlgPane::Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) {
    if (pageWidth <= 0 || pageHeight <= 0 || plotPane == nullptr) return;
    // The added 1 covers the part page left by the division: a graph 500 wide on pages 400 wide
    // takes 2 strips, and one narrower than a page takes 0 + 1.
    const int16_t hStrips = static_cast<int16_t>(plotPane->width / pageWidth + 1);
    const int16_t vStrips = static_cast<int16_t>(plotPane->height / pageHeight + 1);
    printer->SetStrips(hStrips, vStrips);
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CPlotterDlgPane::setPanes(CPlotPane* aPlotPane, CObject* aTable) {
    plotPane = aPlotPane;
    dataTable = aTable;
}

void CPlotterDlgPane::Enable() {
    // With another tool the call is dropped, so the inherited Enable runs for the clone tool
    // alone.
    if (gDrawTool != kCloneTool) return;
    CKorvanDlgPane::Enable();
}

void CPlotterDlgPane::Disable() {
    if (!editMode) return;
    CKorvanDlgPane::Disable();
    // The keys move on only if this pane still holds them after the inherited Disable; if another
    // view has taken them, it keeps them.
    if (gGopher != this || !member(supervisor, CPlotBox)) return;
    CPlotBox* box = static_cast<CPlotBox*>(supervisor);
    // The graph gets the keys when focusPane is 1 and also when there is no table to give them to.
    // Otherwise they go to the scroll pane.
    const bool toGraph = box->plot->focusPane == 1 || box->dataTable == nullptr;
    CBureaucrat* keys = toGraph ? static_cast<CBureaucrat*>(box->plotPane) : static_cast<CBureaucrat*>(box->scrollPane);
    if (keys != nullptr) keys->BecomeGopher(true);
}

CBlock* CPlotterDlgPane::GetBlockFromView(CView*) { return nullptr; }

Boolean CPlotterDlgPane::DropMovesWithin(CView*) { return false; }

void CPlotterDragPane::IPlotterDragPane(CView* anEnclosure, CPlotBox* aBox, int16_t aWidth, int16_t aVEncl) {
    IPane(anEnclosure, aBox, aWidth, kSplitHeight, 0, aVEncl, sizELASTIC, sizFIXEDBOTTOM);
    SetWantsClicks(true);
    plotBox = aBox;
    plot = aBox->plot;
}

void CPlotterDragPane::Draw(Rect*) {
    if (printing) return;
    // The pen hangs down and to the right of its position, so lines at 0 and 3 cover pixel rows 0
    // to 1 and 3 to 4, with one row free between them.
    PenSize(2, 2);
    PenPat(&gCarbonBlack);
    ForeColor(redColor);
    MoveTo(0, 0);
    LineTo(width, 0);
    MoveTo(0, 3);
    LineTo(width, 3);
    PenNormal();
    ForeColor(blackColor);
}

void CPlotterDragPane::AdjustCursor(Point, RgnHandle) {
    if (CursHandle c = GetCursor(kSplitCursor)) mySetCursor(*c);
}

void CPlotterDragPane::DoClick(Point hitPt, int16_t, int32_t) {
    // While a text in the graph is being edited the bar does not move; the click only beeps.
    if (plotBox->plotPane != nullptr && plotBox->plotPane->editing) {
        SysBeep(1);
        return;
    }
    CDragTask* task = new CDragTask;
    task->IDragTask(kUndoSplit, this, plotBox);
    const LongPt start{hitPt.v, hitPt.h};
    // An empty rectangle fills the parameter; TrackMouse in this class ignores it.
    const LongRect noPin{0, 0, 0, 0};
    TrackMouse(task, &start, &noPin);
    // The task is handed over after tracking has ended, and also when the mouse hardly moved.
    plotBox->Notify(task);
    Refresh();
    if (plotBox->plotPane != nullptr) plotBox->plotPane->Refresh();
}

// Runs the drag: BeginTracking once, KeepTracking for each mouse reading while the button is down,
// then EndTracking with the last point. The division itself changes after that, through
// AdaptOrDie.
void CPlotterDragPane::TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect*) {
    // Points in the enclosure's coordinates: the split bar moves as it is dragged.
    LongPt start = *startPt;
    FrameToEncl(&start);
    LongPt previous = start, current = start;
    Prepare();
    theTask->BeginTracking(&start);
    while (StillDown()) {
        // The task draws its line in another pane: the mouse is read in this pane's
        // coordinates again each time.
        Prepare();
        Point mouse;
        GetMouse(&mouse);
        LongPt framed;
        QDToFrame(mouse, &framed);
        FrameToEncl(&framed);
        current = framed;
        theTask->KeepTracking(&current, &previous, &start);
        previous = current;
    }
    theTask->EndTracking(&current, &previous, &start);
    // A drag of 2 pixels or less counts as a plain click. From 100, a release at 102 changes
    // nothing and one at 103 passes 103 on.
    if (std::abs(current.v - start.v) > 2) plotBox->AdaptOrDie(static_cast<int16_t>(current.v));
}

// Takes the same way as the end of a drag, but without the test for a small move.
void CPlotterDragPane::jump(int16_t v) { plotBox->AdaptOrDie(v); }
