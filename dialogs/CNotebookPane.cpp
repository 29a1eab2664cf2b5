// dialogs/CNotebookPane.cpp
#include "dialogs/CNotebookPane.h"

#include <algorithm>

#include "dialogs/ClonePanes.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "framework/core/Failure.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "shell/host/SystemColors.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CNotebookPane, CBreakDlgPane)

namespace {
constexpr int16_t kArrowTool = 1;
constexpr int16_t kShiftModifier = 0x0200, kCmdModifier = 0x0100;
constexpr Byte kForwardDeleteKey = 0x75;
constexpr Byte kLeftArrowKey = 0x7B, kRightArrowKey = 0x7C, kDownArrowKey = 0x7D, kUpArrowKey = 0x7E;
constexpr unsigned char kBackspace = 8;
constexpr int32_t kCmdClear = 21, kCmdSelectAll = 23, kCmdNotebook = 1401, kCmdNotebookToo = 1402,
                  kCmdPrintWindow = 9009, kCmdPrintOther = 9011;
constexpr int32_t kIdleTicks = 20;
constexpr int16_t kClearFailedMessage = 91;
constexpr int16_t kBoundsSlack = 40;
constexpr int16_t kSamePartDistance = 5;
// Printing leaves room above the page's contents for the header.
constexpr int16_t kPrintLeft = 1, kPrintTop = 17;
constexpr int16_t kDialogCursorID = 132;

bool ClonesTool() { return gDrawTool == kCloneTool || gDrawTool == kMoveResizeTool; }
}  // namespace

void CNotebookPane::INotebookPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                  CNotebook* aNotebook) {
    IBreakDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing,
                  aNotebook->itsWorkSht);
    itsNotebook = aNotebook;
    titleReserve = false;
    rubberBandAlways = true;
    showResizeHandles = true;
    ClearClientPanes(aNotebook->cloneList);
}

void CNotebookPane::MarkChanged() {
    if (itsWorkSht != nullptr) itsWorkSht->SetDirty();
}

void CNotebookPane::GetNotebookSize(int32_t* width, int32_t* height) {
    Rect all{0, 0, 0, 0};
    auto include = [&all](const Rect& r) {
        if (EmptyRect(&all)) all = r;
        else UnionRect(&all, &r, &all);
    };
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(subviews->NthItem(i));
        if (!member(view, CPane) || !view->visible) continue;
        auto* pane = static_cast<CPane*>(view);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        if (f.top < 0 || f.left < 0) continue;
        Rect r{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
               static_cast<int16_t>(f.right)};
        if (pane->GetBorder() != nullptr) MacInsetRect(&r, -1, -1);
        include(r);
    }
    MacInsetRect(&all, -1, -1);
    *width = all.right;
    *height = all.bottom;
}

void CNotebookPane::GetPaneSize(int32_t* width, int32_t* height) { GetNotebookSize(width, height); }

void CNotebookPane::RefreshLongRect(const LongRect* area) {
    int32_t w = 0, v = 0;
    GetNotebookSize(&w, &v);
    const int32_t h = frame.bottom - frame.top;
    const int32_t wanted = std::max(v + h - kBoundsSlack, h + kBoundsSlack);
    if (bounds.bottom < kNotebookBoundsLimit || wanted <= bounds.bottom + kBoundsSlack) {
        LongRect b = bounds;
        b.bottom = wanted;
        SetBounds(&b);
    } else {
        error(kNotebookTooLongMessage, reinterpret_cast<const unsigned char*>(""), false);
    }
    CBreakDlgPane::RefreshLongRect(area);
}

void CNotebookPane::Draw(Rect* area) {
    if (printing) BackColor(whiteColor);
    else SetBackgroundToWindowsSystemColor(3);
    EraseRect(area);
    if (!printing) DrawPageBreaks();
    CKorvanDlgPane::Draw(area);
}

void CNotebookPane::Dawdle(int32_t* maxSleep) {
    CKorvanDlgPane::Dawdle(maxSleep);
    *maxSleep = kIdleTicks;
}

void CNotebookPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    BecomeGopher(true);
    Prepare();
    CWorkShtDoc* model = itsWorkSht != nullptr ? itsWorkSht->modelDoc : nullptr;
    if (gSimulation || (model != nullptr && model->document.doc.locked != 0)) return;
    lastClickPt = hitPt;
    CKorvanDlgPane::DoClick(hitPt, modifierKeys, when);
    if (gDrawTool != kMoveResizeTool && gDrawTool != kCloneTool && gDrawTool != kArrowTool)
        TheWorksheetView().SelectTool(kArrowTool);
}

Boolean CNotebookPane::HitSamePart(Point a, Point b) {
    return std::abs(a.v - b.v) + std::abs(a.h - b.h) < kSamePartDistance;
}

void CNotebookPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (gDrawTool == kCloneTool) {
        if (CursHandle cursor = MacGetCursor(kDialogCursorID); cursor != nullptr && *cursor != nullptr) {
            SetCursor(*cursor);
            return;
        }
    }
    CBreakDlgPane::AdjustCursor(where, mouseRgn);
}

RgnHandle CNotebookPane::GetSelectedRgn(Point) {
    if (ClonesTool()) return MakeSelectedRgn(false);
    return NewRgn();
}

void CNotebookPane::MoveSelectedObjs(Point from, Point to) {
    if (!ClonesTool()) return;
    const int32_t dh = InverseScaleWValue(to.h - from.h), dv = InverseScaleWValue(to.v - from.v);
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* view = static_cast<CView*>(selection->NthItem(i));
        if (!member(view, CPane)) continue;
        auto* pane = static_cast<CPane*>(view);
        pane->Refresh();
        pane->Offset(dh, dv, true);
        ReviseClient(itsNotebook->cloneList, pane);
    }
}

void CNotebookPane::SelectAllObjectsInRect(const Rect* r, int16_t modifiers) {
    if ((modifiers & kShiftModifier) == 0) UnselectAll();
    if (editMode) SelectPanesInRect(r, static_cast<int16_t>(modifiers | kShiftModifier));
}

void CNotebookPane::UnselectAll() { SelectObject(nullptr); }

void CNotebookPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (theChar == kBackspace) {
        DoCommand(kCmdClear);
        return;
    }
    if (keyCode == kForwardDeleteKey) DoCommand(kCmdClear);
    int16_t dh = 0, dv = 0;
    switch (keyCode) {
    case kLeftArrowKey: dh = -1; break;
    case kRightArrowKey: dh = 1; break;
    case kUpArrowKey: dv = -1; break;
    case kDownArrowKey: dv = 1; break;
    default: break;
    }
    if ((dh != 0 || dv != 0) && selection->GetNumItems() > 0) {
        RgnHandle rgn = GetSelectedRgn(Point{0, 0});
        const Rect box = (**rgn).rgnBBox;
        DisposeRgn(rgn);
        const Point from{box.top, box.left};
        const Point to{static_cast<int16_t>(box.top + dv), static_cast<int16_t>(box.left + dh)};
        if (to.v >= 0 && to.h >= 0) MoveSelectedObjs(from, to);
    }
    MarkChanged();
    CPanorama::DoKeyDown(theChar, keyCode, macEvent);
}

void CNotebookPane::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (macEvent == nullptr || (macEvent->modifiers & kCmdModifier) == 0) DoKeyDown(theChar, keyCode, macEvent);
    CBureaucrat::DoAutoKey(theChar, keyCode, macEvent);
}

void CNotebookPane::DoCommand(int32_t theCommand) {
    if (theCommand >= 0) Prepare();
    switch (theCommand) {
    case kCmdSelectAll:
        // Tool 1 works on drawing objects alone, of which the notebook shows none here.
        if (ClonesTool()) SelectAllClones();
        return;
    case kCmdNotebook:
    case kCmdNotebookToo:
        if (itsWorkSht != nullptr) itsWorkSht->OpenNotebook(theCommand, false);
        return;
    case kCmdClear:
        if (selection->GetNumItems() > 0) ClearClones();
        return;
    default: CBreakDlgPane::DoCommand(theCommand);
    }
}

void CNotebookPane::ClearClones() {
    MarkChanged();
    auto* task = new CDlgDeleteTask;
    task->IDlgDeleteTask(kUndoCloneClear, this, selection, &itsNotebook->cloneList, itsWorkSht, itsNotebook);
    TRY {
        task->Do();
    } CATCH {
        task->Dispose();
        if (CBureaucrat* boss = GetSupervisor()) boss->NotifyClean(nullptr);
        error(kClearFailedMessage, reinterpret_cast<const unsigned char*>(""), false);
    } ENDTRY
    if (CBureaucrat* boss = GetSupervisor()) boss->Notify(task);
}

void CNotebookPane::UpdateMenus() {
    CBreakDlgPane::UpdateMenus();
    CBartender* bar = gBartender;
    if (bar == nullptr) return;
    if (!gSimulation && selection->GetNumItems() > 0) bar->EnableCmd(kCmdClear);
    bar->EnableCmd(kCmdSelectAll);
    bar->EnableCmd(kCmdNotebook);
    bar->EnableCmd(kCmdNotebookToo);
    if (itsWorkSht != nullptr) itsWorkSht->NotebookMenuUpdate();
    bar->DisableCmd(kCmdPrintWindow);
    bar->DisableCmd(kCmdPrintOther);
}

Boolean CNotebookPane::BecomeGopher(Boolean becoming) {
    const Boolean became = CBureaucrat::BecomeGopher(becoming);
    if (!became) return false;
    if (becoming) Activate();
    return true;
}

void CNotebookPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CPanorama::AboutToPrint(firstPage, lastPage);
    Place(kPrintLeft, kPrintTop, false);
    printProgress = 0;
}

void CNotebookPane::DonePrinting() {
    CPanorama::DonePrinting();
    Place(kPrintLeft, kPrintLeft, false);
    printProgress = 0;
}
