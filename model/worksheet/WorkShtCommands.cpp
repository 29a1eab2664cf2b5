// model/worksheet/WorkShtCommands.cpp
// Commands on the worksheet as a whole: where a new block goes, the area the worksheet
// or its selection covers, and the operations applied to every object or to the
// selected ones.
#include "model/worksheet/BlockCallChanges.h"
#include <cstring>

#include "draw/CDrawList.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CKorvanArray.h"
#include "framework/menus/CBartender.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/DebuggerWindows.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorAlert.h"
#include "shell/Scaling.h"
#include "shell/TaskProgress.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/text/TextUtils.h"

// Hook that ChangedSimOrderOf calls for a worksheet whose order changed. While it is null, that
// function drops the worksheet's simOrder itself.
void (*gChangedSimOrder)(CWorkSht* ws) = nullptr;

namespace {
constexpr int16_t kPlaceMargin = 72;
constexpr int16_t kPlaceStep = 8;
constexpr int16_t kPlaceInset = 20;
constexpr int16_t kLabelHeight = 12;
constexpr int16_t kShadow = 2;
// Serves as a refusal threshold as well as a loop bound: OpenSelectedStructures accepts 70
// selected blocks and reports an error at 71.
constexpr int32_t kMaxStructures = 71;
constexpr int16_t kTooManyStructures = 151;
constexpr int32_t kNotebookCommand1 = 1401;
constexpr int32_t kNotebookCommand2 = 1402;

CWorkShtObj* CommandObjectAt(CKorvanArray* objects, int32_t i) {
    return static_cast<CWorkShtObj*>(objects->NthItem(i));
}

// Joins `r` into `into`, an empty rectangle standing for nothing yet.
void JoinRect(Rect* into, const Rect& r) {
    if (EmptyRect(into))
        *into = r;
    else
        UnionRect(into, &r, into);
}

// Applies `op` to every object of the array (only the selected ones with `selectedOnly`).
template <typename Op>
void ForEachObject(CKorvanArray* objects, bool selectedOnly, Op op) {
    // Items count from 1. The count is read again on each pass because an operation may change the
    // number of objects, and an empty slot is passed over before its selection is looked at.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = CommandObjectAt(objects, i);
        if (o != nullptr && (!selectedOnly || o->selected))
            op(o);
    }
}
}  // namespace

uint64_t gBlockCallChanges = 0;   // BlockCallChanges.h

// The block call change is noted in both cases, before the hook runs or the order is dropped.
void ChangedSimOrderOf(CWorkSht* ws) {
    BlockCallsChanged();
    if (gChangedSimOrder != nullptr)
        gChangedSimOrder(ws);
    else
        __ForgetObject(ws->simOrder);
}

// Answers the pane's remembered place point and moves it on by 8 each way, so successive blocks
// form a staircase: (100,100) now, (108,108) next. When the point is missing or outside the
// visible area less its margin, the answer is 20 in from the area's top left. Without a pane the
// area stays zero and the answer is (20,20).
void CWorkSht::GetPlacePt(Point* where) {
    WorksheetView& view = TheWorksheetView();
    Rect area = {0, 0, 0, 0};
    if (pane != nullptr && view.GetFrame(pane, &area)) {
        int16_t saved = gCurrentScale;
        // The conversion takes its scale from the global, so the worksheet's own scale is lent to
        // it and the earlier value put back straight after.
        gCurrentScale = GetScale();
        InverseScaleWRect(&area);
        gCurrentScale = saved;
    }
    // Taken off after the scale is undone, so the margin of 72 is in worksheet units whatever the
    // display scale. It keeps a new block from starting right at the right or bottom edge.
    area.right = static_cast<int16_t>(area.right - kPlaceMargin);
    area.bottom = static_cast<int16_t>(area.bottom - kPlaceMargin);
    Point place;
    if (pane != nullptr && view.GetPlacePoint(pane, &place) && PtInRect(place, &area)) {
        *where = place;
        view.SetPlacePoint(pane, Point{static_cast<int16_t>(place.v + kPlaceStep),
                                       static_cast<int16_t>(place.h + kPlaceStep)});
        return;
    }
    *where = Point{static_cast<int16_t>(area.top + kPlaceInset), static_cast<int16_t>(area.left + kPlaceInset)};
}

// Joins the drawings, the objects with their labels, and the clones, then grows the result by 1 on
// each side. With nothing to join, the result is therefore (-1,-1,1,1) and not an empty rectangle,
// which callers testing for emptiness must know.
void CWorkSht::GetSizeRect(Rect* r, Boolean selectedOnly, Boolean unscaled) {
    WorksheetView& view = TheWorksheetView();
    *r = Rect{0, 0, 0, 0};
    if (drawList != nullptr) {
        const int16_t saved = gCurrentScale;
        // Scale 0 stands for full size, with no scaling applied.
        gCurrentScale = unscaled ? 0 : GetScale();
        drawList->GetSizeRect(r, selectedOnly, false);
        gCurrentScale = saved;
    }
    if (pane != nullptr) {
        // StringWidth below measures in the current port and font, so the pane and the label's
        // text settings must be in place before the loop. Without a pane, labels are left out of
        // the area.
        view.PreparePane(pane);
        TextFont(1);
        TextSize(9);
        TextFace(0);
    }
    ForEachObject(objects, selectedOnly, [&](CWorkShtObj* o) {
        Rect frame;
        o->GetModWhere(&frame, true, unscaled);
        Str255 label;
        o->GetLabel(label);
        if (pane != nullptr && label[0] != 0) {
            frame.bottom = static_cast<int16_t>(frame.bottom + kLabelHeight);
            // Widens the frame evenly when the label plus 2 does not fit. For a frame 40 wide and
            // a label of 60, excess is 22 and grow 12, giving 64. A label of 36 gives excess -2
            // and grow 0, so the frame stays as it is.
            int32_t excess = StringWidth(label) + 2 - (frame.right - frame.left);
            int32_t grow = excess / 2 + 1;
            if (grow > 0)
                InsetRect(&frame, static_cast<int16_t>(-grow), 0);
        }
        // Added after the label's height, so a labelled hierarchical block reaches 14 below its
        // frame.
        if (o->objKind == kObjHBlock) {
            frame.right = static_cast<int16_t>(frame.right + kShadow);
            frame.bottom = static_cast<int16_t>(frame.bottom + kShadow);
        }
        JoinRect(r, frame);
    });
    // The clones: every record of the list (kept at full size), or the selected panes the
    // pane shows; only those whose top and left are not negative.
    if (!selectedOnly) {
        const int16_t saved = gCurrentScale;
        gCurrentScale = unscaled ? 0 : GetScale();
        // Client records count from 0, unlike the objects, which count from 1.
        for (int32_t i = 0; i < GetClientCount(cloneList); ++i) {
            CloneClientRec rec;
            if (!GetClientRecord(cloneList, i, &rec) || rec.rect.top < 0 || rec.rect.left < 0) continue;
            ScaleWRect(&rec.rect);
            JoinRect(r, rec.rect);
        }
        gCurrentScale = saved;
    } else if (pane != nullptr) {
        view.JoinSelectedClones(pane, r);
    }
    InsetRect(r, -1, -1);
}

void CWorkSht::FlagUsedVocabs(Boolean selectedOnly) {
    ForEachObject(objects, selectedOnly, [](CWorkShtObj* o) { o->FlagUsed(); });
}

void CWorkSht::GetInfoSelected() {
    ForEachObject(objects, true, [](CWorkShtObj* o) { o->OpenGetInfo(); });
}

void CWorkSht::CloseAllTextAnimation() {
    if (pane == nullptr)
        return;
    ForEachObject(objects, false, [](CWorkShtObj* o) { o->CloseTextAnimation(); });
}

// A null vocab also closes the breakpoint and debugger windows, which are held by the top
// worksheet however deep this one lies.
void CWorkSht::CloseAllDocs(CVocab* vocab) {
    if (vocab == nullptr) {
        CWorkSht* top = TopWorkSht();
        __ForgetObject(top->breakpointWindow);
        __ForgetObject(top->debuggerWindow);
    }
    ForEachObject(objects, false, [&](CWorkShtObj* o) { o->CloseDocs(vocab); });
}

// Climbs from each worksheet to the one holding its parent block. A parent block that is on no
// worksheet ends the climb, so the answer is never null.
CWorkSht* CWorkSht::TopWorkSht() {
    CWorkSht* top = this;
    while (top->parentBlock != nullptr) {
        // A hierarchical block is a placed object (single inheritance: same address).
        CWorkSht* outer = reinterpret_cast<CWorkShtObj*>(top->parentBlock)->itsWorkSht;
        if (outer == nullptr)
            break;
        top = outer;
    }
    return top;
}

void CWorkSht::HideDebugger() {
    __ForgetObject(TopWorkSht()->debuggerWindow);
    // Only the count is reset; the stack object itself stays.
    if (blockCallStack != nullptr)
        blockCallStack->numItems = 0;
}

void CWorkSht::OpenNotebook(int32_t, Boolean hidden) {
    CWorkSht* top = TopWorkSht();
    if (top->notebook == nullptr) {
        // The notebook is made on first opening and stored in the top worksheet only once it is
        // initialised, so all inner worksheets share one.
        auto* book = new CNotebook;
        book->INotebook(top);
        top->notebook = book;
    }
    static_cast<CNotebook*>(top->notebook)->OpenNotebook(hidden);
}

// Ticks both notebook commands when the top worksheet's notebook has content. The answer is the
// same when there is no menu bar object to update.
Boolean CWorkSht::NotebookMenuUpdate() {
    CObject* book = TopWorkSht()->notebook;
    const Boolean content = book != nullptr && !static_cast<CNotebook*>(book)->IsEmpty();
    if (gBartender != nullptr) {
        gBartender->CheckMarkCmd(kNotebookCommand1, content);
        gBartender->CheckMarkCmd(kNotebookCommand2, content);
    }
    return content;
}

void CWorkSht::OpenBreakPoints() {
    CWorkSht* top = TopWorkSht();
    WorksheetView& view = TheWorksheetView();
    if (top->breakpointWindow == nullptr)
        top->breakpointWindow = view.NewBreakPointWindow(top);
    if (top->breakpointWindow != nullptr)
        view.SelectWindow(top->breakpointWindow);
}

// The breakpoint window is opened and selected first, so that with `select` the debugger window is
// the last one selected. The debugger window is made for this worksheet but kept in the top one,
// so a later call from another worksheet finds it again.
void CWorkSht::ShowDebugger(Boolean select) {
    WorksheetView& view = TheWorksheetView();
    CloseTaskProgress();
    OpenBreakPoints();
    CWorkSht* top = TopWorkSht();
    if (top->debuggerWindow == nullptr)
        top->debuggerWindow = TheDebuggerWindows().NewDebuggerWindow(this);
    if (select && top->debuggerWindow != nullptr)
        view.SelectWindow(top->debuggerWindow);
}

void CWorkSht::DeleteNotebook(int32_t) {
    UnselectAll();
    SysBeep(1);
}

void CWorkSht::CloseAllDebuggerDocs(CVocab* vocab) {
    HideDebugger();
    ForEachObject(objects, false, [&](CWorkShtObj* o) { o->CloseDebuggerDocs(vocab); });
}

void CWorkSht::HideAllPanes() {
    ForEachObject(objects, false, [](CWorkShtObj* o) { o->HidePanes(); });
}

void CWorkSht::ShowAllPanes() {
    ForEachObject(objects, false, [](CWorkShtObj* o) { o->ShowPanes(); });
}

// Tells whether this worksheet lies, at any depth, inside a hierarchical block named like `vocab`,
// beginning with its own parent block.
Boolean CWorkSht::HBlockInParent(CVocab* vocab) {
    if (vocab == nullptr)
        return false;
    Str255 wanted;
    // The first byte of the name is its length, so a name of 5 characters copies 6 bytes.
    std::memcpy(wanted, vocab->vocabName, vocab->vocabName[0] + 1u);
    for (CWorkSht* ws = this; ws != nullptr && ws->parentBlock != nullptr;) {
        // A hierarchical block is a placed object (single inheritance: same address).
        CWorkShtObj* parent = reinterpret_cast<CWorkShtObj*>(ws->parentBlock);
        Str255 name;
        parent->GetName(name);
        // The two false arguments make the comparison ignore case and diacritical marks: "Pump"
        // matches "PUMP".
        if (EqualString(name, wanted, false, false))
            return true;
        ws = parent->itsWorkSht;
    }
    return false;
}

// Counts before opening anything, so too large a selection opens no window at all. Does nothing
// during a simulation.
void CWorkSht::OpenSelectedStructures() {
    if (gSimulation || objects->GetNumItems() == 0)
        return;
    int32_t count = 0;
    ForEachObject(objects, true, [&](CWorkShtObj* o) {
        if (o->objKind == kObjLibraryBlock || o->objKind == kObjHBlock)
            ++count;
    });
    if (count >= kMaxStructures) {
        error(kTooManyStructures, nullptr, false);
        return;
    }
    int32_t opened = 0;
    for (int32_t i = 1; i <= objects->GetNumItems() && opened < kMaxStructures; ++i) {
        CWorkShtObj* o = CommandObjectAt(objects, i);
        // Only blocks whose OpenStructure reports success count as opened.
        if (o != nullptr && o->selected && (o->objKind == kObjLibraryBlock || o->objKind == kObjHBlock) &&
            o->OpenStructure())
            ++opened;
    }
}
