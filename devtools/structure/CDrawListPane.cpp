// devtools/structure/CDrawListPane.cpp
#include "devtools/structure/CDrawListPane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devtools/structure/CStructureDoc.h"
#include "draw/CDrawCon.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawPict.h"
#include "draw/DrawTasks.h"
#include "draw/DrawTools.h"
#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CWindow.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/RightClickPopup.h"
#include "framework/text/TabText.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/StoredIcon.h"
#include "shell/ErrorAlert.h"
#include "shell/FontSizes.h"
#include "shell/TextSettings.h"
#include "shell/host/Cursors.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/utilities/NumberStrings.h"

// Edits the icon of a block type on a scrolling canvas. The objects live in a CDrawList that
// UpdateDisplay rebuilds from the document's stored copies; clicks, keys and commands reach that
// list through this pane, which then marks the icon as changed. Cut, Paste, Clear and Duplicate
// each build a CDrawDelTask before they touch the list and hand it to the document afterwards for
// undo. Text commands change a copy of the draw host's text settings and give it back together
// with the kind of change. Most methods need itsDrawList, so IDrawListPane must have run first.
DEFINE_CLASS_INFO(CDrawListPane, CPanorama)

namespace {

constexpr int16_t kControlBit = 0x1000;
constexpr int16_t kCmdBit = 0x0100;
constexpr int32_t kCmdCut = 18, kCmdCopy = 19, kCmdPaste = 20, kCmdClear = 21, kCmdSelectAll = 23;
constexpr int32_t kCmdDuplicate = 2013;
constexpr int32_t kCmdPlain = 30, kCmdFirstStyle = 31, kCmdLastStyle = 37;
constexpr int32_t kCmdJustRight = 40, kCmdJustLeft = 41, kCmdJustCentre = 42;
constexpr int32_t kCmdBorder = 5000, kCmdTransparent = 5100;
constexpr int16_t kFontMenuID = 10, kTextMenuID = 71;
// Undo names: the draw deletion tasks and the text changes.
constexpr int16_t kUndoClear = 15, kUndoCut = 16, kUndoPaste = 17, kUndoDuplicate = 36;
constexpr int16_t kChangeFont = 7, kChangeSize = 8, kChangeStyle = 9, kChangeJust = 10, kChangeBorder = 11,
                  kChangeTransparency = 45;
// The right-click menus: 'STR#' 144 items 16 to 19, and what their items do.
constexpr int16_t kPopupStrings = 144;
constexpr int16_t kPopupOneObject = 16, kPopupObjects = 17, kPopupPasteable = 18, kPopupEmpty = 19;
constexpr int16_t kDuplicateFailed = 18;
constexpr int16_t kDrawingCursor = 267;
constexpr int16_t kSmallestSize = 6;
// Key codes: forward delete and the arrows.
constexpr Byte kForwardDelete = 0x75, kLeftArrow = 0x7B, kRightArrow = 0x7C, kDownArrow = 0x7D, kUpArrow = 0x7E;
constexpr unsigned char kBackspace = 8;
// A double click lands within this many pixels (across and down added) of the first.
constexpr int kSamePartDistance = 5;
constexpr Point kPasteAt = {10, 10};
// Where an icon without stored objects puts its picture on the canvas.
constexpr Point kStoredIconAt = {10, 10};

// The global scrap's entries, kept aside while Duplicate uses the scrap.
struct ScrapEntry {
    ResType type;
    std::vector<char> data;
};

// Copies the desk scrap entry by entry. Each entry is a 4-byte type, a 4-byte length and the data,
// padded to an even size: 5 bytes of data take 6, so the next entry starts 14 bytes after this
// one. hadHandle tells the caller whether there was anything to save.
std::vector<ScrapEntry> SaveScrap(bool* hadHandle) {
    std::vector<ScrapEntry> saved;
    PScrapStuff info = InfoScrap();
    *hadHandle = info != nullptr && info->scrapHandle != nullptr && info->scrapSize > 0;
    if (!*hadHandle) return saved;
    const char* p = *info->scrapHandle;
    int32_t at = 0;
    while (at + 8 <= info->scrapSize) {
        ScrapEntry e;
        int32_t length;
        std::memcpy(&e.type, p + at, 4);
        std::memcpy(&length, p + at + 4, 4);
        at += 8;
        // A length that is negative or runs past the end stops the walk; the entries read so far
        // are kept.
        if (length < 0 || length > info->scrapSize - at) break;
        e.data.assign(p + at, p + at + length);
        at += length + (length & 1);
        saved.push_back(std::move(e));
    }
    return saved;
}

void RestoreScrap(const std::vector<ScrapEntry>& saved) {
    // PutScrap adds to what is there, so the scrap is emptied first.
    ZeroScrap();
    for (const ScrapEntry& e : saved) PutScrap(static_cast<int32_t>(e.data.size()), e.type, e.data.data());
}

}  // namespace

void CDrawListPane::IDrawListPane(int16_t h, int16_t v, int16_t width, int16_t height, CStructureDoc* aDoc) {
    // MakeDrawList passes itsDoc on to the list, so it is set before anything else.
    itsDoc = aDoc;
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(aDoc->LayoutWindow(), aDoc, width, height, h, v, sizFIXEDLEFT, sizFIXEDTOP, true, true, false);
    itsScroll->SetSteps(10, 10);
    auto* resize = new CResizeBox;
    // The scroll pane must exist before this point: it encloses both the resize box and the
    // canvas, which is installed as its panorama below.
    resize->IResizeBox(itsScroll, aDoc, aDoc, itsScroll, kResizeBoth, 60, 90);
    IPanorama(itsScroll, aDoc, kIconCanvasSide, kIconCanvasSide, 0, 0, sizELASTIC, sizELASTIC, false, false);
    itsScroll->InstallPanorama(this);
    // Inside the scroll pane's frame and bars: the canvas, erased as it is drawn, would
    // otherwise wipe out the bars and the frame lines it shares with the panes beside it.
    FitToEnclosure(true, true);
    wantsClicks = true;
    itsDrawList = nullptr;
    MakeDrawList();
    SetCanBeGopher(true);
}

void CDrawListPane::MakeDrawList() {
    itsDrawList = new CDrawList;
    itsDrawList->IDrawList(itsDoc, this, nullptr, false);
}

void CDrawListPane::UpdateDisplay() {
    // The old objects go before new ones are read, so calling this again replaces the icon and
    // does not add to it.
    if (itsDrawList != nullptr) itsDrawList->DisposeAll();
    itsDrawList = nullptr;
    MakeDrawList();
    Handle stored = itsDoc->drawCopy;
    // Stored objects take precedence. Without them, objects are made from the picture and
    // parameter copies, and if that yields nothing either, the canvas stays empty.
    if (stored != nullptr && GetHandleSize(stored) > 0) {
        itsDrawList->AppendObjList(stored, reinterpret_cast<CObject*>(itsDoc->itsVocab), false);
    } else if (Handle icon = StoredIconObjects(itsDoc->pictCopy, itsDoc->parmCopy, kStoredIconAt)) {
        // The handle from StoredIconObjects belongs to this method, unlike drawCopy, which stays
        // the document's. It is disposed of on both paths: in the CATCH block before the failure
        // travels on, and after ENDTRY when all went well.
        TRY {
            itsDrawList->AppendObjList(icon, reinterpret_cast<CObject*>(itsDoc->itsVocab), false);
        } CATCH {
            DisposeHandle(icon);
        } ENDTRY
        DisposeHandle(icon);
    }
    itsDrawList->MakeAllVisible();
    Refresh();
}

// Every object that is not the wanted connector is unselected, so a number that no connector has
// just clears the selection. The list counts its objects from 1.
void CDrawListPane::SelectConnector(int16_t number) {
    Prepare();
    for (int32_t i = 1; i <= itsDrawList->GetNumItems(); ++i) {
        CDrawObj* o = itsDrawList->ObjectAt(i);
        if (IsConnectorKind(o->kind) && o->objNum == number)
            o->SelectDrwObj(true, false);
        else
            o->UnselectDrwObj(true);
    }
    itsDrawList->SetNumSelected();
}

// Answers nullptr when no connector has the number. The object stays in the list, so the caller
// must not dispose of it.
CDrawObj* CDrawListPane::GetConnectorObj(int16_t number) {
    Prepare();
    for (int32_t i = 1; i <= itsDrawList->GetNumItems(); ++i) {
        CDrawObj* o = itsDrawList->ObjectAt(i);
        if (IsConnectorKind(o->kind) && o->objNum == number) return o;
    }
    return nullptr;
}

// The room all the icon's objects take, selected or not (a printed icon is all of them).
void CDrawListPane::GetPaneSize(int32_t* width, int32_t* height) {
    Rect r;
    // The size is measured from the canvas origin, not from the leftmost object: objects spanning
    // 30 to 80 across give a width of 80.
    itsDrawList->GetSizeRect(&r, false, false);
    *width = r.right;
    *height = r.bottom;
}

void CDrawListPane::Dispose() {
    if (itsDrawList != nullptr) itsDrawList->DisposeAll();
    itsDrawList = nullptr;
    CPanorama::Dispose();
}

void CDrawListPane::IconChanged() {
    itsDoc->iconChanged = true;
    itsDoc->SetDirty();
}

// --- Clicks ----------------------------------------------------------------------------------------

void CDrawListPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    Prepare();
    const int16_t tool = gDrawTool;
    CDrawObj* made = nullptr;
    Boolean handled;
    // A double click with a tool below 3, and any click with a tool above 2 other than text and
    // shuffle, goes straight to the list's tool handling. The remaining clicks try the object
    // under the pointer first, and use the tool only when nothing was hit or handled.
    if ((gClicks > 1 && tool < 3) || (tool > 2 && tool != kToolText && tool != kToolShuffle)) {
        handled = itsDrawList->DoTheClick(hitPt, modifierKeys, when, &made);
    } else {
        CDrawObj* hit = nullptr;
        handled = itsDrawList->DoClickObj(hitPt, modifierKeys, when, &hit);
        if (!handled && hit == nullptr) handled = itsDrawList->DoTheClick(hitPt, modifierKeys, when, &made);
    }
    if ((modifierKeys & kControlBit) != 0) {
        Str255 labels;
        const int16_t selected = itsDrawList->SetNumSelected();
        if (selected == 0) {
            // With a null destination GetScrap copies nothing and only answers the size, which is
            // above 0 when the clipboard holds a picture.
            const bool pictOnClipboard = GetScrap(nullptr, 'PICT', nullptr) > 0;
            GetIndString(labels, kPopupStrings, pictOnClipboard ? kPopupPasteable : kPopupEmpty);
            const int16_t choice = RightClickPopup(labels);
            if (choice == 1) DoCommand(kCmdPaste);
            if (choice == 2) DoCommand(kCmdSelectAll);
        } else {
            GetIndString(labels, kPopupStrings, selected == 1 ? kPopupOneObject : kPopupObjects);
            const int16_t choice = RightClickPopup(labels);
            constexpr int32_t kChoices[] = {kCmdCut, kCmdCopy, kCmdClear, kCmdDuplicate, kCmdSelectAll};
            // Choices 1 to 5 index the table above, so 3 clears and 4 duplicates. Choice 6 does
            // nothing, and 7 and 8 are handled below.
            if (choice >= 1 && choice <= 5) DoCommand(kChoices[choice - 1]);
            if (choice == 7 || choice == 8) {
                Prepare();
                if (CDrawObj* under = itsDrawList->WhatObjectHit(hitPt)) {
                    // 7 draws the object last (in front of the others), 8 first.
                    itsDrawList->MoveToIndex(under, choice == 7 ? itsDrawList->GetNumItems() : 1);
                    under->RefreshBounds(6);
                    handled = true;
                }
            }
        }
        // Drops the events that queued up while the menu was open, so that they do not act on the
        // icon.
        FlushEvents(everyEvent, 0);
    }
    // One use of a tool brings the arrow back. Text and polygon stay chosen, and so does shuffle
    // as long as its click was handled.
    if (!(tool == kToolText || tool == kToolPoly || (tool == kToolShuffle && handled))) TheDrawHost().SelectTool(kToolBlockArrow);
    if (made != nullptr || handled) itsDoc->iconChanged = true;
    itsDoc->SetDirty();
}

Boolean CDrawListPane::HitSamePart(Point a, Point b) {
    // Three pixels across and one down add up to 4 and count as the same place; three and two make
    // 5 and do not.
    return std::abs(a.v - b.v) + std::abs(a.h - b.h) < kSamePartDistance;
}

void CDrawListPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    // The list has first say, so its own cursors win over the drawing cursor; the arrow stands in
    // when that resource cannot be loaded.
    if (itsDrawList->AdjustTheCursor(where, mouseRgn)) return;
    if (CursHandle c = GetCursor(kDrawingCursor))
        mySetCursor(*c);
    else
        mySetCursor(&qd.arrow);
}

void CDrawListPane::Dawdle(int32_t* maxSleep) {
    itsDrawList->DawdlePoly();
    // Asks to be called again within 20 ticks, a third of a second, so that DawdlePoly keeps
    // running. The value is only ever lowered, which respects a shorter sleep wanted elsewhere.
    if (*maxSleep > 20) *maxSleep = 20;
}

void CDrawListPane::Draw(Rect* area) {
    // The window's port expands tabs for the text record of its other panes; the icon's
    // texts are no such record. That record and its tab width are back afterwards.
    const TabSettingsScope keepTabs;
    gCurTE = nullptr;
    BackColor(whiteColor);
    if (printing) {
        // A printed icon takes only the room its objects use on the canvas.
        int32_t w = 0, h = 0;
        GetPaneSize(&w, &h);
        const Rect used = {0, 0, static_cast<int16_t>(h), static_cast<int16_t>(w)};
        Rect common;
        // An area that misses the used part of the canvas prints nothing. The printing path also
        // leaves out the erase done for the screen.
        if (!SectRect(area, &used, &common)) return;
        itsDrawList->DrawObjects(&common, false, true);
        return;
    }
    EraseRect(area);
    itsDrawList->DrawObjects(area, !printing, true);
}

// No text record of another pane stays current while the icon is edited.
void CDrawListPane::Activate() {
    gCurTE = nullptr;
    CPanorama::Activate();
}

void CDrawListPane::Deactivate() {
    gCurTE = nullptr;
    CPanorama::Deactivate();
}

Boolean CDrawListPane::BecomeGopher(Boolean becoming) {
    CPanorama::BecomeGopher(becoming);
    // Taking the focus activates the pane and enables the text menus. Giving it up to the list's
    // own text editor changes nothing, because the icon is still being edited; any other loss of
    // focus calls NotifyClean on the document and deactivates the pane. The answer is true in both
    // directions, so the pane never refuses.
    if (becoming) {
        Activate();
        if (gBartender != nullptr)
            for (int16_t menu : {kTextMenuID, kSizeMenuID, kFontMenuID}) gBartender->EnableMenu(menu);
    } else if (itsDrawList->textEditor == nullptr || gGopher != reinterpret_cast<CBureaucrat*>(itsDrawList->textEditor)) {
        itsDoc->NotifyClean(nullptr);
        Deactivate();
    }
    return true;
}

// --- Keys ------------------------------------------------------------------------------------------

void CDrawListPane::Nudge(int16_t dh, int16_t dv) {
    Prepare();
    // The region belongs to this method, so its bounding box is copied out before the region is
    // disposed of.
    RgnHandle selection = itsDrawList->GetSelectedRgn(Point{0, 0});
    const Rect box = (*selection)->rgnBBox;
    DisposeRgn(selection);
    // The selection moves as a whole or not at all. With its left edge at 0, a step of -1 would
    // give -1 and is dropped; an empty box means nothing is selected. Only the top and left edges
    // of the canvas are checked here.
    if (EmptyRect(&box) || box.left + dh < 0 || box.top + dv < 0) return;
    for (int32_t i = 1; i <= itsDrawList->GetNumItems(); ++i)
        if (itsDrawList->ObjectAt(i)->selected) itsDrawList->ObjectAt(i)->MoveObject(dh, dv, true);
    IconChanged();
}

void CDrawListPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // The arrows and forward delete are told by key code, Backspace by its character. Backspace
    // returns at once, while the other keys also go on to CPanorama.
    switch (keyCode) {
    case kForwardDelete: DoCommand(kCmdClear); break;
    case kLeftArrow: Nudge(-1, 0); break;
    case kRightArrow: Nudge(1, 0); break;
    case kUpArrow: Nudge(0, -1); break;
    case kDownArrow: Nudge(0, 1); break;
    default:
        if (theChar == kBackspace) {
            DoCommand(kCmdClear);
            return;
        }
        break;
    }
    CPanorama::DoKeyDown(theChar, keyCode, macEvent);
}

void CDrawListPane::DoAutoKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // A held key repeats as if pressed again, so a held arrow keeps nudging. Repeats with Command
    // down are left out; a null event counts as having no modifiers.
    if (macEvent == nullptr || (macEvent->modifiers & kCmdBit) == 0) DoKeyDown(theChar, keyCode, macEvent);
    CBureaucrat::DoAutoKey(theChar, keyCode, macEvent);
}

// --- Commands --------------------------------------------------------------------------------------

void CDrawListPane::Cut() {
    Prepare();
    // The user can still back out here, before a task exists or an object is removed.
    if (!itsDrawList->WarnDelete(itsDoc)) return;
    CDrawDelTask* task = new CDrawDelTask;
    task->IDrawDelTask(kUndoCut, itsDoc, this, itsDrawList, nullptr);
    itsDrawList->ClearCmd();
    itsDrawList->SetNumSelected();
    // The copy is made from the task's snapshot, since ClearCmd has already taken the selected
    // objects out of the list.
    task->snapshot->CopyCmdIcon();
    itsDoc->Notify(task);
    IconChanged();
}

void CDrawListPane::CopyIcon() {
    Prepare();
    CDrawDelTask* task = new CDrawDelTask;
    task->IDrawDelTask(kUndoCut, itsDoc, this, itsDrawList, nullptr);
    // The task serves here only for its snapshot and is never given to the document. Without this
    // flag, disposing of it below would take the icon's objects along.
    task->ownsObjects = false;   // the objects stay in the icon
    task->snapshot->CopyCmdIcon();
    task->Dispose();
    itsDoc->SetDirty();
}

void CDrawListPane::Paste() {
    Prepare();
    itsDrawList->UnselectAll();
    CDrawDelTask* task = new CDrawDelTask;
    // IDrawDelTask takes a pointer to a point that it may write to, so the constant is copied into
    // a local first.
    Point at = kPasteAt;
    task->IDrawDelTask(kUndoPaste, itsDoc, this, itsDrawList, &at);
    itsDrawList->PasteCmdIcon(kPasteAt);
    itsDrawList->MakeAllVisible();
    itsDoc->Notify(task);
    IconChanged();
}

void CDrawListPane::Clear() {
    Prepare();
    if (!itsDrawList->WarnDelete(itsDoc)) return;
    CDrawDelTask* task = new CDrawDelTask;
    task->IDrawDelTask(kUndoClear, itsDoc, this, itsDrawList, nullptr);
    itsDrawList->ClearCmd();
    itsDrawList->SetNumSelected();
    itsDoc->Notify(task);
    IconChanged();
}

void CDrawListPane::Duplicate() {
    bool hadHandle = false;
    std::vector<ScrapEntry> saved;
    // Works as a copy followed by a paste through the global scrap. The user's scrap is saved and
    // emptied beforehand; once the paste is done it is put back, or left empty if it held nothing.
    // A failure ends in an alert and NO_PROPAGATE, so callers do not see it.
    TRY {
        saved = SaveScrap(&hadHandle);
        ZeroScrap();
        CopyIcon();
        CDrawDelTask* task = new CDrawDelTask;
        Point at = kPasteAt;
        task->IDrawDelTask(kUndoDuplicate, itsDoc, this, itsDrawList, &at);
        itsDrawList->PasteCmdIcon(kPasteAt);
        itsDrawList->MakeAllVisible();
        itsDoc->Notify(task);
        IconChanged();
        if (hadHandle)
            RestoreScrap(saved);
        else
            ZeroScrap();
    } CATCH {
        NotifyClean(nullptr);
        error(kDuplicateFailed, reinterpret_cast<const unsigned char*>(""), false);
        NO_PROPAGATE;
    } ENDTRY
}

// Answers true when the command has been dealt with, even if nothing changed, and false when the
// caller should offer it to someone else.
Boolean CDrawListPane::DoTextCommand(int32_t theCommand) {
    const bool menuItem = theCommand < 0;
    // A negative command packs the menu into the high 16 bits and the item into the low 16 of its
    // negated value: -655363 is 655363 = 10 * 65536 + 3, item 3 of menu 10.
    const int16_t menu = menuItem ? static_cast<int16_t>(-theCommand >> 16) : 0;
    const int16_t item = menuItem ? static_cast<int16_t>(-theCommand & 0xFFFF) : 0;
    DrawTextSettings v = TheDrawHost().TextSettings(itsDrawList->modelDoc);
    int16_t kind = 0;
    if (menuItem && (menu == kFontMenuID || menu == kSizeMenuID)) {
        MenuHandle chosen = gBartender != nullptr ? gBartender->FindMacMenu(menu) : nullptr;
        // Without the menu there is no item text to read; the command counts as handled and the
        // settings stay as they are.
        if (chosen == nullptr) return true;
        Str255 text;
        GetMenuItemText(chosen, item, text);
        if (menu == kFontMenuID) {
            GetFontNumber(text, &v.font);
            v.fontItem = item;
            adjustRealFont(v.font);
            kind = kChangeFont;
        } else {
            int32_t points = kSmallestSize;
            // The first size item stands for 6 points whatever its text says. The others are read
            // as numbers, so an item "12" gives 12.
            if (item != 1) StringToNum(text, &points);
            v.size = static_cast<int16_t>(points);
            v.sizeItem = item;
            kind = kChangeSize;
        }
    } else if (menuItem || gGopher != this) {
        // The Font and Size menus were dealt with above whoever has the focus. The commands below
        // apply only while this pane itself is the gopher.
        return false;
    } else if (theCommand == kCmdPlain) {
        v.style = 0;
        kind = kChangeStyle;
    } else if (theCommand >= kCmdFirstStyle && theCommand <= kCmdLastStyle) {
        // Toggles one QuickDraw style bit: command 31 flips bit 0 (bold), 32 flips bit 1 (italic),
        // and 37 flips bit 6. The other styles stay.
        v.style = static_cast<uint8_t>(v.style ^ (1u << (theCommand - kCmdFirstStyle)));
        kind = kChangeStyle;
    } else if (theCommand >= kCmdJustRight && theCommand <= kCmdJustCentre) {
        // Gives the TextEdit values: 40 becomes -1 (right), 41 becomes 0 (left) and 42 becomes 1
        // (centre).
        v.just = static_cast<int16_t>(theCommand - kCmdJustLeft);
        kind = kChangeJust;
    } else if (theCommand == kOtherSizeCommand) {
        // A false answer means no size was chosen. Otherwise the result is picked up from
        // gFontSize and gSizeItem.
        if (!textOtherSize(true)) return true;
        v.size = gFontSize;
        v.sizeItem = gSizeItem;
        kind = kChangeSize;
    } else if (theCommand == kCmdBorder) {
        bool any = false;
        for (int32_t i = 1; i <= itsDrawList->GetNumItems(); ++i) {
            CDrawObj* o = itsDrawList->ObjectAt(i);
            if (!o->selected || (o->kind != kDrawRect && o->kind != kDrawRndRect && o->kind != kDrawOval && o->kind != kDrawPoly))
                continue;
            // Each selected shape flips its own border, so a mixed selection swaps its states and
            // does not become uniform.
            o->variant = o->variant != 0 ? 0 : 1;
            o->RefreshBounds(4);
            IconChanged();
            any = true;
        }
        // The border of the text settings is toggled only when no selected shape took the command.
        if (any) return true;
        v.border = v.border != 0 ? 0 : 1;
        kind = kChangeBorder;
    } else if (theCommand == kCmdTransparent) {
        v.transparent = v.transparent != 0 ? 0 : 1;
        kind = kChangeTransparency;
    } else {
        return false;
    }
    TheDrawHost().ChangeTextSettings(itsDrawList->modelDoc, kind, v, itsDoc);
    return true;
}

void CDrawListPane::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kCmdCut: Cut(); return;
    case kCmdCopy: CopyIcon(); return;
    case kCmdPaste: Paste(); return;
    case kCmdClear: Clear(); return;
    case kCmdSelectAll:
        Prepare();
        itsDrawList->SelectAll();
        return;
    case kCmdDuplicate: Duplicate(); return;
    default: break;
    }
    if (theCommand < 0) {
        const int16_t menu = static_cast<int16_t>(-theCommand >> 16);
        // Menu commands are offered to the list before the text settings; for positive commands
        // below, the order is the other way round.
        if (itsDrawList->DoTheCommand(theCommand)) {
            IconChanged();
            return;
        }
        if ((menu == kFontMenuID || menu == kSizeMenuID) && DoTextCommand(theCommand)) return;
        CPanorama::DoCommand(theCommand);
        return;
    }
    if (DoTextCommand(theCommand)) return;
    if (itsDrawList->DoTheCommand(theCommand)) {
        IconChanged();
        return;
    }
    CPanorama::DoCommand(theCommand);
}

void CDrawListPane::UpdateMenus() {
    CPanorama::UpdateMenus();
    CBartender* bar = gBartender;
    if (bar == nullptr) return;
    if (gGopher == this) {
        const DrawTextSettings v = TheDrawHost().TextSettings(itsDrawList->modelDoc);
        bar->EnableMenu(kSizeMenuID);
        bar->EnableMenu(kFontMenuID);
        // Walks the whole menu, so the mark of the previous font is taken off as the new one is
        // set.
        if (MenuHandle fonts = bar->FindMacMenu(kFontMenuID))
            for (int16_t i = 1; i <= CountMItems(fonts); ++i) CheckItem(fonts, i, i == v.fontItem);
        if (MenuHandle sizes = bar->FindMacMenu(kSizeMenuID))
            if (v.sizeItem > 0)
                for (int16_t i = 1; i <= CountMItems(sizes); ++i) CheckItem(sizes, i, i == v.sizeItem);
        bar->EnableCmd(kCmdPlain);
        bar->CheckMarkCmd(kCmdPlain, v.style == 0);
        for (int32_t c = kCmdFirstStyle; c <= kCmdLastStyle; ++c) {
            bar->EnableCmd(c);
            bar->CheckMarkCmd(c, v.style != 0 && (v.style & (1u << (c - kCmdFirstStyle))) != 0);
        }
        for (int32_t c : {kCmdJustRight, kCmdJustLeft, kCmdJustCentre, kOtherSizeCommand, kCmdTransparent})
            bar->EnableCmd(c);
        bar->CheckMarkCmd(kCmdJustRight, v.just == -1);
        bar->CheckMarkCmd(kCmdJustCentre, v.just == 1);
        // Left covers every value other than -1 and 1, so exactly one of the three alignments is
        // marked.
        bar->CheckMarkCmd(kCmdJustLeft, v.just != -1 && v.just != 1);
        bar->CheckMarkCmd(kCmdBorder, v.border != 0);
        bar->CheckMarkCmd(kCmdTransparent, v.transparent != 0);
    }
    // SetNumSelected recounts the selection and answers the count, so Duplicate is offered only
    // when there is something to copy.
    if (itsDrawList->SetNumSelected() > 0) bar->EnableCmd(kCmdDuplicate);
    itsDrawList->UpdateTheMenus();
    // Done last and outside the gopher test, so these three menus are enabled whoever has the
    // focus.
    for (int16_t menu : {kTextMenuID, kSizeMenuID, kFontMenuID}) bar->EnableMenu(menu);
}
