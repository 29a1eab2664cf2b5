// dialogs/CDlgEditorPane.cpp
#include "dialogs/CDlgEditorPane.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogDrag.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgNewItem.h"
#include "dialogs/WorksheetCloneEditing.h"
#include "dialogs/datatables/CDataTable.h"
#include "dialogs/tabs/CTabEditDlg.h"
#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/CTabListDlg.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/views/PaneSizing.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ErrorAlert.h"
#include "shell/Preferences.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"

// Edits a block dialog's items on the canvas and carries the changes into the structure document's
// item list (ditlCopy) and record table (mstaCopy). Pane, list entry and record are tied together
// by the item number in dmItem1, so a change has to reach each of them that holds the value.
// Clicks lead from PassClickToPane to the item dialog or a drag, while delete keys and menu
// choices meet in DoCommand. Items 1 and 2, OK and Cancel, stay out of tabs and cannot be cleared.
// A hidden item is recognised by a left edge beyond kHiddenItemLeft.
DEFINE_CLASS_INFO(CDlgEditorPane, CDlgDlgPane)

namespace {

constexpr Byte kForwardDelete = 0x75;
constexpr Byte kLeftArrow = 0x7B, kRightArrow = 0x7C, kDownArrow = 0x7D, kUpArrow = 0x7E;
constexpr unsigned char kDlgEditorPaneBackspace = 0x08;
constexpr int16_t kCmdModifier = 0x0100;
constexpr uint8_t kEditorTipsOff = 0x80;   // preferences byte 1, bit 7

// Passes the 1-based list position along with the view. Callers use that position as the item
// number, so the subviews must stay in item order, and a visit must not add or remove any.
template <class Visit>
void ForEachItem(CList* subviews, Visit visit) {
    if (subviews == nullptr) return;
    for (int32_t i = 1; i <= subviews->GetNumItems(); ++i) visit(static_cast<CView*>(subviews->NthItem(i)), i);
}

// A pane's frame is in its own coordinates; the item list needs the enclosure's, in 16 bits.
Rect FrameInEncl(CPane* pane) {
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    return Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
                static_cast<int16_t>(f.right)};
}

}  // namespace

void CDlgEditorPane::IDlgEditorPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                    int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                    CStructureDoc* doc) {
    // The last argument, the owning worksheet, is null: the editor works on a block type, through
    // itsStructDoc, not on a placed block.
    IDlgDlgPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, nullptr);
    rubberBandAlways = true;
    showResizeHandles = true;
    itsStructDoc = doc;
    Enable();
}

CTabGrid* CDlgEditorPane::TabGrid() {
    // Asked of the structure document on each call instead of being kept, so the null that
    // CDlgEditorDoc::Dispose writes there is noticed at once. Callers have to expect null.
    return itsStructDoc != nullptr && member(itsStructDoc->itsTabGrid, CTabGrid)
               ? static_cast<CTabGrid*>(itsStructDoc->itsTabGrid)
               : nullptr;
}

void CDlgEditorPane::MarkChanged() {
    // The flag goes up before SetDirty, as in Clear, MoveSelectedObjs and PaneDoClick; keep that
    // order, so it is already set whatever SetDirty looks at.
    itsStructDoc->tabsChanged = true;
    itsStructDoc->SetDirty();
}

void CDlgEditorPane::SetRecordTab(int16_t item, int16_t tab) {
    const unsigned char* found = nullptr;
    if (GetMstaItem(itsStructDoc->mstaCopy, item, &found, nullptr, nullptr) == 0) return;
    // The pointer leads into the table itself, so the record is changed in place; nothing that
    // could move the handle may come between the lookup and the write.
    auto* record = const_cast<unsigned char*>(found);
    // The tab fills the low four bits, which limits it to 0 to 15, and the high four are kept:
    // flags 0x53 with tab 2 become 0x52.
    record[kMstaFlagsOffset] = static_cast<unsigned char>((record[kMstaFlagsOffset] & 0xF0) | (tab & 0x0F));
}

// --- Tabs ---------------------------------------------------------------------------------------

Boolean CDlgEditorPane::GetItemsInTab(int16_t tab) {
    Handle msta = itsStructDoc->mstaCopy;
    const int16_t count = GetMstaNumItems(msta);
    for (int16_t position = 1; position <= count; ++position) {
        const unsigned char* record = nullptr;
        // A negative number asks for a record by its position in the table, a positive one by item
        // number.
        if (GetMstaItem(msta, static_cast<int16_t>(-position), &record, nullptr, nullptr) == 0) break;
        if ((record[kMstaFlagsOffset] & 0x0F) == tab) return true;
    }
    return false;
}

void CDlgEditorPane::MoveDownTabItems(int16_t tab) {
    ForEachItem(subviews, [&](CView* v, int32_t item) {
        // Closes the gap left by a removed tab: with tab 2 gone, items on 3 move to 2 and those on
        // 1 stay. Items still on the removed tab keep its number and would land on the tab that
        // takes its place.
        if (item <= 2 || v->tabNumber <= tab) return;
        v->tabNumber = static_cast<int16_t>(v->tabNumber - 1);
        SetRecordTab(static_cast<int16_t>(item), v->tabNumber);
    });
    MarkChanged();
}

void CDlgEditorPane::MoveSelectedToTab(int16_t tab) {
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* v = static_cast<CView*>(selection->NthItem(i));
        if (v->dmItem1 <= 2) continue;   // OK and Cancel stay on every tab
        v->tabNumber = tab;
        SetRecordTab(v->dmItem1, tab);
    }
    MarkChanged();
    // Shows the strip's current tab again, not the target tab, so items just moved elsewhere
    // disappear from the canvas.
    if (CTabGrid* strip = TabGrid()) SetTabView(strip->GetSelection());
}

void CDlgEditorPane::SetItemsToFirstTab() {
    Handle msta = itsStructDoc->mstaCopy;
    const int16_t count = GetMstaNumItems(msta);
    for (int16_t position = 1; position <= count; ++position) {
        const unsigned char* found = nullptr;
        if (GetMstaItem(msta, static_cast<int16_t>(-position), &found, nullptr, nullptr) == 0) break;
        auto* record = const_cast<unsigned char*>(found);
        // Only records without a tab are changed, for example flags 0x30 to 0x31. The panes below
        // are set to 1 without such a test, so the method suits a dialog whose items have no tab
        // yet.
        if (GetMstaDItem(record) > 2 && (record[kMstaFlagsOffset] & 0x0F) == 0)
            record[kMstaFlagsOffset] = static_cast<unsigned char>((record[kMstaFlagsOffset] & 0xF0) | 1);
    }
    ForEachItem(subviews, [](CView* v, int32_t item) {
        if (item > 2) v->tabNumber = 1;
    });
}

// --- Clear --------------------------------------------------------------------------------------

int16_t CDlgEditorPane::NoOKCancelSelected() {
    // One OK or Cancel in the selection refuses the whole command: the result 0 is neither answer
    // that Clear accepts.
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        const int16_t item = static_cast<CView*>(selection->NthItem(i))->dmItem1;
        if (item == 1 || item == 2) {
            error(kErrOKCancelSelected, nullptr, true);
            return 0;
        }
    }
    // With nothing selected there is nothing to ask about, so the alert is skipped.
    if (selection->GetNumItems() == 0) return kAnswerDelete;
    ParamText(itsStructDoc->itsVocab->vocabName, reinterpret_cast<const unsigned char*>(""),
              reinterpret_cast<const unsigned char*>(""), reinterpret_cast<const unsigned char*>(""));
    // Has to come before CautionAlert, which puts the alert up where its resource says.
    PositionDialog('ALRT', kHideOrDeleteAlert);
    return CautionAlert(kHideOrDeleteAlert, nullptr);
}

void CDlgEditorPane::Clear() {
    const int16_t answer = NoOKCancelSelected();
    if (answer != kAnswerHide && answer != kAnswerDelete) return;
    itsStructDoc->tabsChanged = true;
    auto* task = new CDlgDeleteTask;
    task->IDlgDeleteTask(answer == kAnswerHide ? kUndoItemHide : kUndoItemDelete, this, selection, nullptr, nullptr);
    // The task is carried out first and then handed on through Notify for undo; it is not disposed
    // here.
    task->Do();
    Notify(task);
    itsStructDoc->SetDirty();
}

// --- New and revised items ------------------------------------------------------------------------

Boolean CDlgEditorPane::RunItemDialog(CView* item) {
    Boolean ok = false;
    auto* dialog = new CDlgNewItem;
    // A null item asks for a new one. The dialog must run to its end inside this call, because it
    // reports through the address of a local that is read right after; without an OK it stays
    // false.
    dialog->IDlgNewItem(item, itsStructDoc, this, &ok);
    if (CView* own = GetTCLWindow(); own != nullptr && member(own, CWindow)) static_cast<CWindow*>(own)->Select();
    if (ok) MarkChanged();
    return ok;
}

void CDlgEditorPane::NewItem() {
    // Counting records is as good as counting items, because the editor gives each item a record
    // when it opens.
    if (GetMstaNumItems(itsStructDoc->mstaCopy) >= kMaxDialogItems) {
        error(kErrTooManyItems, nullptr, true);
        return;
    }
    RunItemDialog(nullptr);
}

// --- Commands and menus -------------------------------------------------------------------------

void CDlgEditorPane::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kCmdClearItems: Clear(); return;
    case kCmdRenameBlock:
    case kCmdRenameBlockToo: itsStructDoc->ChangeName(); return;
    case kCmdNewDialogItem: NewItem(); return;
    case kCmdMoveToTab:
        if (CTabGrid* strip = TabGrid(); strip != nullptr && strip->GetNumTabs() > 0) {
            auto* dialog = new CTabListDlg;
            dialog->ITabListDlg(strip);
        }
        return;
    case kCmdAddTab:
        // Tab 0 asks for a new tab, and a strip that has no tabs yet will do; kCmdEditTab passes
        // the selected tab's number and so needs one to exist.
        if (CTabGrid* strip = TabGrid()) strip->EditTab(0);
        return;
    case kCmdEditTab:
        if (CTabGrid* strip = TabGrid(); strip != nullptr && strip->GetNumTabs() > 0) strip->EditTab(strip->GetSelection());
        return;
    default: CDlgDlgPane::DoCommand(theCommand);
    }
}

void CDlgEditorPane::UpdateMenus() {
    // The inherited update runs first, so the commands enabled below are not switched off again by
    // it.
    CDlgDlgPane::UpdateMenus();
    const bool any = selection->GetNumItems() > 0;
    CTabGrid* strip = TabGrid();
    const bool tabs = strip != nullptr && strip->GetNumTabs() > 0;
    if (any) gBartender->EnableCmd(kCmdClearItems);
    gBartender->EnableCmd(kCmdRenameBlock);
    gBartender->EnableCmd(kCmdRenameBlockToo);
    gBartender->EnableCmd(kCmdNewDialogItem);
    // Moving to a tab needs a tab to move to.
    if (any && tabs) gBartender->EnableCmd(kCmdMoveToTab);
    if (strip != nullptr) gBartender->EnableCmd(kCmdAddTab);
    if (tabs) gBartender->EnableCmd(kCmdEditTab);
}

// --- Keys ---------------------------------------------------------------------------------------

void CDlgEditorPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Forward delete and the arrows are told by key code, backspace by its character. Both delete
    // keys go through DoCommand and so ask the same question as the menu command.
    if (keyCode == kForwardDelete) {
        DoCommand(kCmdClearItems);
        return;
    }
    if (keyCode == kLeftArrow || keyCode == kRightArrow || keyCode == kUpArrow || keyCode == kDownArrow) {
        if (selection->GetNumItems() == 0) return;
        RgnHandle outline = MakeSelectedRgn(false);
        const Rect b = (**outline).rgnBBox;
        // The region belongs to the caller; its bounding box has been copied out, so it can go
        // now.
        DisposeRgn(outline);
        const Point from{b.top, b.left};
        Point to = from;
        if (keyCode == kLeftArrow) --to.h;
        if (keyCode == kRightArrow) ++to.h;
        if (keyCode == kUpArrow) --to.v;
        if (keyCode == kDownArrow) ++to.v;
        // Stops the selection at the top and left edges: with its box at left 0, a left arrow
        // gives -1 and nothing moves. There is no such limit to the right or below.
        if (to.h >= 0 && to.v >= 0) MoveSelectedObjs(from, to);
        return;
    }
    if (theChar == kDlgEditorPaneBackspace) {
        DoCommand(kCmdClearItems);
        return;
    }
    CDlgDlgPane::DoKeyDown(theChar, keyCode, macEvent);
}

void CDlgEditorPane::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Held arrows keep moving the selection.
    if ((macEvent->modifiers & kCmdModifier) == 0) DoKeyDown(theChar, keyCode, macEvent);
    // CBureaucrat is named directly, so the key handling of the pane classes in between does not
    // run after DoKeyDown has dealt with the key.
    CBureaucrat::DoAutoKey(theChar, keyCode, macEvent);
}

void CDlgEditorPane::MoveSelectedObjs(Point from, Point to) {
    // Only the difference counts: from left 20 to left 21 moves each selected pane by 1, wherever
    // it stands itself.
    const int32_t dv = to.v - from.v, dh = to.h - from.h;
    for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
        auto* v = static_cast<CView*>(selection->NthItem(i));
        if (!member(v, CPane)) continue;
        auto* pane = static_cast<CPane*>(v);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        pane->Place(f.left + dh, f.top + dv, true);
        // A hidden item stays hidden: its list rectangle keeps its shift.
        SetDitlRect(itsStructDoc->ditlCopy, pane->dmItem1, FrameInEncl(pane));
    }
    itsStructDoc->tabsChanged = true;
    itsStructDoc->SetDirty();
    Refresh();
}

// --- Idle ---------------------------------------------------------------------------------------

void CDlgEditorPane::Dawdle(int32_t* maxSleep) {
    // The mouse position is read in the current port's coordinates, so this pane's port has to be
    // set first.
    Prepare();
    Enable();
    *maxSleep = kHintSleep;
    if (prefs != nullptr && ((*prefs)[prefsfield::kFlags1] & kEditorTipsOff) != 0) return;
    CView* item = ItemOf(ViewFindSubview(MouseInWindow()));
    if (item == nullptr) return;
    const unsigned char* record = nullptr;
    if (GetMstaItem(itsStructDoc->mstaCopy, item->dmItem1, &record, nullptr, nullptr) == 0) return;
    Str255 name;
    // The length byte is copied with the name, 6 bytes for a name of 5. The copy matters because
    // the record lies in a handle that may move during later calls.
    std::memcpy(name, record + kMstaNameOffset, record[kMstaNameOffset] + 1u);
    if (OurWindowOnTop() && gCpChore != nullptr) gCpChore->MakeCaption(0, 0, item->dmItem1, name);
}

// --- Clicks -------------------------------------------------------------------------------------

void CDlgEditorPane::PassClickToPane(CView* item, EventRecord* event) {
    CountClicks(item, event);
    if (gClicks >= 2) {
        // The item is redrawn only after an OK; a dialog that was cancelled has changed nothing.
        if (RunItemDialog(item) && member(item, CPane)) static_cast<CPane*>(item)->Refresh();
        return;
    }
    if (!member(item, CPane)) {
        UnselectAll();
        return;
    }
    auto* pane = static_cast<CPane*>(item);
    pane->Prepare();
    LongPt p;
    pane->WindToFrame(event->where, &p);
    // A hidden item was hit at its visible place; the drag works at its own.
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    if (f.left > kHiddenItemLeft) p.h += kEditorHiddenShift;
    PaneDoClick(pane, Point{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)}, event->modifiers, event->when);
}

void CDlgEditorPane::PaneDoClick(CPane* item, Point where, int16_t modifiers, int32_t) {
    auto* drag = new CDialogDrag;
    drag->IDialogDrag(kUndoItemMove, item, selection, itsStructDoc);
    // False means there is no drag to record. The task has not been handed to anyone yet, so it is
    // disposed here.
    if (!drag->TrackPaneInEncl(where)) {
        drag->Dispose();
        return;
    }
    Handle ditl = itsStructDoc->ditlCopy;
    if (selection->GetNumItems() > 1) {
        for (int32_t i = 1; i <= selection->GetNumItems(); ++i) {
            auto* v = static_cast<CView*>(selection->NthItem(i));
            // Top and left of the delta also serve as bottom and right, so sizes stay: a delta of
            // 4 down and 10 right turns 20,30,40,90 (top, left, bottom, right) into 24,40,44,100.
            OffsetDitlRect(ditl, v->dmItem1,
                           LongRect{drag->dragDelta.top, drag->dragDelta.left, drag->dragDelta.top, drag->dragDelta.left});
        }
    } else {
        LongRect r = drag->curRect;
        // Edit fields and tables keep to their own grid of lines and cells.
        Rect q{static_cast<int16_t>(r.top), static_cast<int16_t>(r.left), static_cast<int16_t>(r.bottom),
               static_cast<int16_t>(r.right)};
        const Rect before = q;
        // True means the snap has already resized the pane; otherwise AdjustPaneSize applies the
        // difference below. A bottom edge dragged to 57 and snapped to 60 gives a change of 3.
        const bool sized = SnapToItemGrid(item, &q, modifiers);
        if (!EqualRect(&q, &before)) {
            const Rect change{static_cast<int16_t>(q.top - before.top), static_cast<int16_t>(q.left - before.left),
                              static_cast<int16_t>(q.bottom - before.bottom),
                              static_cast<int16_t>(q.right - before.right)};
            if (!sized) AdjustPaneSize(item, &change, true);
            // The drag task takes over the snapped result too, so that its record agrees with the
            // rectangle stored in the list.
            drag->dragDelta.top += change.top;
            drag->dragDelta.left += change.left;
            drag->dragDelta.bottom += change.bottom;
            drag->dragDelta.right += change.right;
            drag->curRect = LongRect{q.top, q.left, q.bottom, q.right};
        }
        Rect stored;
        // Judged by the rectangle still in the list: if that one is hidden, the new one is shifted
        // as well, so that dragging does not turn the item visible.
        if (GetDitlRect(ditl, item->dmItem1, &stored) && stored.left > kHiddenItemLeft) {
            q.left = static_cast<int16_t>(q.left + kEditorHiddenShift);
            q.right = static_cast<int16_t>(q.right + kEditorHiddenShift);
        }
        SetDitlRect(ditl, item->dmItem1, q);
    }
    itsStructDoc->tabsChanged = true;
    // Unlike the delete task, the drag gets no Do call, since tracking has already moved the item.
    // From here on it is not this method's to dispose.
    Notify(drag);
    itsStructDoc->SetDirty();
}


void CDlgEditorPane::DrawPrintedOutline(const Rect& outline, const Rect& clip) {
    CDlgDlgPane::DrawPrintedOutline(outline, clip);
    constexpr int16_t kHalfBox = 6, kWider = 3;
    CTabGrid* strip = TabStrip();
    const int16_t shown = strip != nullptr ? strip->GetSelection() : 0;
    const KeptTextState keptText;   // the page's own text and pen come back after the numbers
    const KeptPenState keptPen;
    // ClipRect below replaces the port's clip for each number, so the page's own clip is kept and
    // put back after every box.
    RgnHandle saved = NewRgn();
    GetClip(saved);
    TextFont(applFont);
    TextFace(normal);
    TextSize(9);
    TextMode(srcCopy);
    PenNormal();
    for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i) {
        auto* item = static_cast<CView*>(subviews->NthItem(i));
        if (!member(item, CPane)) continue;
        // Items with tab 0, such as OK and Cancel, get their number on each tab; the others only
        // while their tab is shown.
        if (strip != nullptr && item->tabNumber != 0 && item->tabNumber != shown) continue;
        auto* pane = static_cast<CPane*>(item);
        LongRect f = pane->frame;
        pane->FrameToEnclR(&f);
        // Half the item's size less half the box leaves a 12 by 12 box in the middle: an item at
        // left 30, top 40, 100 wide and 20 high gets 74 to 86 across and 44 to 56 down. An item
        // smaller than the box makes these negative, and the box then reaches beyond it.
        const double inH = (f.right - f.left) / 2.0 - kHalfBox, inV = (f.bottom - f.top) / 2.0 - kHalfBox;
        const auto round = [](double v) { return static_cast<int32_t>(std::lround(v)); };
        LongRect box{round(f.top + inV), round(f.left + inH), round(f.bottom - inV), round(f.right - inH)};
        const int16_t number = item->dmItem1;
        // Each further digit adds 3 on both sides, so item 12 gets a box 18 wide and item 120 one
        // of 24.
        for (int16_t above : {9, 99, 999})
            if (number > above) {
                box.left -= kWider;
                box.right += kWider;
            }
        Rect r{};
        FrameToQDR(&box, &r);
        Str255 digits;
        NumToString(number, digits);
        ClipRect(&r);
        EraseRect(&r);
        const int16_t width = StringWidth(digits);
        MoveTo(static_cast<int16_t>((r.left + r.right - width) / 2), static_cast<int16_t>(r.bottom - 3));
        DrawString(digits);
        FrameRect(&r);
        SetClip(saved);
    }
    SetClip(saved);
    DisposeRgn(saved);
}
