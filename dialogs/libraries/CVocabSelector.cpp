// dialogs/libraries/CVocabSelector.cpp
#include "dialogs/libraries/CVocabSelector.h"

#include <algorithm>

#include "devtools/structure/CStructureDoc.h"
#include "framework/core/CList.h"
#include "framework/core/PStrings.h"
#include "framework/text/RightClickPopup.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/LibraryBlockTypes.h"
#include "shell/ErrorAlert.h"
#include "shell/Preferences.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Shows a library's block types as rows and handles the clicks, context menu and drags on them. It
// holds no rows of its own: drawing and selecting fetch the block type by number from the library,
// and the selection is each one's selectedFlag, which the library's commands read as well. Refresh
// must therefore follow a change in the number of block types, as it takes the row count and
// scroll bounds from the library. A drag ends in DropAt, which sends a command to the window under
// the mouse and learns from the shared gMovedVocabs whether it was taken.
DEFINE_CLASS_INFO(CVocabSelector, CListSelector)

namespace {

constexpr int16_t kRightClickMenus = 144;
constexpr int16_t kApplicationFont = 1;
constexpr uint8_t kShowBlockDatesBit = 0x10;   // byte 6 of the preferences
constexpr RGBColor kDebugRed = {0xFFFF, 0, 0};
// The library window's commands by context-menu entry (0: a divider).
constexpr int32_t kContextCommands[] = {2013, 21, 23, 0, 1503, 2047, 1509, 0, 1530, 1531};

// Without loaded preferences the dates are left out.
Boolean ShowBlockDates() { return prefs != nullptr && (PrefsByte(prefsfield::kFlags6) & kShowBlockDatesBit) != 0; }

}  // namespace

Rect ScaledIconBox(const Rect& box, int32_t width, int32_t height) {
    Rect r = box;
    // A picture with an empty frame gets the whole box. Otherwise 40 by 20 gives h = 20 * 26 / 40
    // = 13, and the box is inset by (26 - 13) / 2 = 6 at top and bottom, leaving 26 by 14: halving
    // rounds down, so an odd remainder makes the result one pixel larger.
    if (width <= 0 || height <= 0) return r;
    int32_t w = kIconSide, h = kIconSide;
    if (width > height)
        h = height * kIconSide / width;
    else if (height > width)
        w = width * kIconSide / height;
    InsetRect(&r, static_cast<int16_t>((kIconSide - w) / 2), static_cast<int16_t>((kIconSide - h) / 2));
    return r;
}

void ExpandBlock(CVocab* vocab, Boolean compileForm) {
    // Unselected block types are ignored, which lets DoDoubleClick pass the whole library through
    // here. An open structure window is looked for before the kind is tested, so the error is for
    // a hierarchical block type without one. That return comes before the flag is cleared, and the
    // row stays selected.
    if (vocab == nullptr || vocab->selectedFlag == 0) return;
    if (vocab->itsStructureDoc != nullptr && member(vocab->itsStructureDoc, CDirector)) {
        if (CWindow* w = static_cast<CDirector*>(vocab->itsStructureDoc)->window) w->Select();
    } else if (vocab->BlockKind() == parm::kHierarchical) {
        error(kErrHierarchicalFromLibrary, nullptr, false);
        return;
    } else {
        OpenStructureWindow(vocab, compileForm);
    }
    vocab->selectedFlag = 0;
    if (vocab->itsLibrary != nullptr) vocab->itsLibrary->UpdateItsDoc();
}

void CVocabSelector::IVocabSelector(CView* anEnclosure, CBureaucrat* aSupervisor, CLibrary* aLibrary,
                                    Boolean clicks) {
    IListSelector(anEnclosure, aSupervisor, 0, 0, sizELASTIC, sizELASTIC, 0, false, kVocabRowWidth, kVocabRowHeight,
                  0, false, false);
    // The library is set only after the base class is ready, so the list has no row count from it
    // yet; the first Refresh supplies that.
    itsLibrary = aLibrary;
    clicksEnabled = clicks;
}

void CVocabSelector::SetLibrary(CLibrary* aLibrary) {
    itsLibrary = aLibrary;
    LongPt top{0, 0};
    ScrollTo(&top, false);
    Refresh();
}

void CVocabSelector::GetPaneSize(int16_t* width, int16_t* height) {
    *width = static_cast<int16_t>(frame.right - frame.left);
    *height = static_cast<int16_t>(frame.bottom - frame.top);
}

Boolean CVocabSelector::IsSelected(int16_t item) {
    // Rows count from 1. NthVocab gives null past the end, which ends the loops over a library and
    // makes an unknown row count as unselected.
    CVocab* v = NthVocab(itsLibrary, item);
    return v != nullptr && v->selectedFlag != 0;
}

void CVocabSelector::SelectItem(int16_t item) {
    if (CVocab* v = NthVocab(itsLibrary, item)) v->selectedFlag = 1;
}

void CVocabSelector::UnselectItem(int16_t item) {
    if (CVocab* v = NthVocab(itsLibrary, item)) v->selectedFlag = 0;
}

void CVocabSelector::GetSelectedName(Str255 name) {
    name[0] = 0;
    for (int32_t i = 1; CVocab* v = NthVocab(itsLibrary, i); ++i)
        if (v->selectedFlag != 0) CopyPString(v->vocabName, name);
}

void CVocabSelector::Refresh() {
    const int32_t count = itsLibrary != nullptr && itsLibrary->blockList != nullptr
                              ? itsLibrary->blockList->GetNumItems() : 0;
    numItems = static_cast<int16_t>(count);
    // Vertically the bounds count rows, not pixels, so scroll positions are row numbers from 0.
    // Across, 1000 / 15 gives 66 steps.
    LongRect b{0, 0, count, kVocabRowWidth / 15};
    SetBounds(&b);
    LongPt at;
    GetPosition(&at);
    // After deletions the list may stand beyond its end. With 40 rows cut to 12 while scrolled to
    // 35, it goes back to 11, the last row; an empty list goes to 0.
    if (at.v > count) {
        LongPt last{count > 0 ? count - 1 : 0, at.h};
        ScrollTo(&last, false);
    }
    CListSelector::Refresh();
}

void CVocabSelector::ShowRow(int32_t row) {
    LongPt at;
    GetPosition(&at);
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    // With ten rows in view from position 5, row 20 has top 19, which is not below 5 + 10, so v
    // becomes 19 - 10 + 1 = 10 and the row is the lowest one shown. Row 3 gives v = 2 and is the
    // highest. A row already in view leaves v alone, and a list shorter than the frame ends at 0.
    const int32_t top = row - 1;
    int32_t v = at.v;
    if (top < v) v = top;
    else if (top >= v + vSpan) v = top - vSpan + 1;
    v = std::min<int32_t>(v, std::max<int32_t>(0, numItems - vSpan));
    v = std::max<int32_t>(v, 0);
    if (v == at.v) return;
    LongPt to{v, at.h};
    ScrollTo(&to, false);
}

void CVocabSelector::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (gSimulation) {
        NoteAlert(kLibraryClickAlert, nullptr);
        return;
    }
    if (modifierKeys & controlKey) {
        DoRightClick();
        return;
    }
    // With clicks disabled the modifiers are dropped, so the base class sees a plain click even
    // when Shift or Command is down.
    CListSelector::DoClick(hitPt, clicksEnabled ? modifierKeys : 0, when);
}

void CVocabSelector::DoDoubleClick() {
    if (!clicksEnabled || itsLibrary == nullptr) return;
    lockedResFile(itsLibrary);   // tells of a locked or shared library; opening goes on
    // The list is made just to be counted, before any window opens: 70 selected block types are
    // opened, while 71 give the error and none opens.
    CList* selected = MakeSelectedList(itsLibrary);
    const int32_t count = selected->GetNumItems();
    selected->Dispose();
    if (count > kMostOpenedAtOnce) {
        error(kErrTooManyToOpen, nullptr, false);
        return;
    }
    for (int32_t i = 1; CVocab* v = NthVocab(itsLibrary, i); ++i) ExpandBlock(v, false);
    Refresh();
}

void CVocabSelector::DoRightClick() {
    CBureaucrat* window = GetSupervisor();
    // The menu is for library windows only. Where the list stands in some other window, its
    // supervisor is not the library's document and nothing happens.
    if (window == nullptr || itsLibrary == nullptr || itsLibrary->itsDoc != window) return;
    const Boolean any = AnySelected();
    const int16_t list = gSimulation ? (any ? kLibraryMenuRunning : kLibraryMenuNoneRunning)
                                     : (any ? kLibraryMenuSelected : kLibraryMenuNone);
    Str255 labels;
    GetIndString(labels, kRightClickMenus, list);
    const int16_t entry = RightClickPopup(labels);
    // One table serves all four menus, so a command must stand at the same place in each. Entry 1
    // sends 2013, duplicate; entry 4 is a divider and sends nothing.
    if (entry >= 1 && entry <= static_cast<int16_t>(std::size(kContextCommands)) && kContextCommands[entry - 1] != 0)
        window->DoCommand(kContextCommands[entry - 1]);
    // Clicks and keys that piled up while the menu was open are thrown away; disk events are kept.
    FlushEvents(everyEvent - diskMask, 0);
}

void CVocabSelector::ChangeSize(const Rect* delta, Boolean redraw) {
    CListSelector::ChangeSize(delta, redraw);
    CalcAperture();
    CListSelector::Refresh();
}

void CVocabSelector::Draw(Rect* area) {
    // The rows stand on white, whatever the window's own background.
    BackColor(whiteColor);
    // EraseRect fills with the current background colour, so white has to be set before it.
    EraseRect(area);
    CListSelector::Draw(area);
}

void CVocabSelector::DrawItem(int16_t item, Rect* cell) {
    CVocab* v = NthVocab(itsLibrary, item);
    if (v == nullptr) return;
    const Rect iconBox{static_cast<int16_t>(cell->top + 2), 4, static_cast<int16_t>(cell->bottom - 2), 30};
    TextFont(kApplicationFont);
    TextSize(9);
    if (Handle picture = v->Res(kVocabPICT)) {
        // The picture may have been purged from memory, leaving an empty handle. It is loaded
        // again, and if that fails the row is drawn without an icon.
        LoadResource(picture);
        if (*picture != nullptr) {
            Rect bounds;
            QDGetPictureBounds(reinterpret_cast<PicHandle>(picture), &bounds);
            const Rect box = ScaledIconBox(iconBox, bounds.right - bounds.left, bounds.bottom - bounds.top);
            DrawPicture(reinterpret_cast<PicHandle>(picture), &box);
        }
    }
    // A red name marks debugging code, by the same size and byte test that CarriesDebugCode makes
    // for a compile.
    TextFace(bold);
    if (v->blockHeader != nullptr && GetHandleSize(v->blockHeader) > parm::kDebugCode &&
        (*v->blockHeader)[parm::kDebugCode] != 0)
        RGBForeColor(&kDebugRed);
    else
        ForeColor(blackColor);
    MoveTo(34, static_cast<int16_t>(cell->bottom - 16));
    Str255 name;
    CtoP(name, v->BlockKind() == parm::kHierarchical ? "> " : "  ");
    ConcatPStrings(name, v->vocabName);
    DrawString(name);
    ForeColor(blackColor);
    TextFace(normal);
    if (ShowBlockDates()) {
        Str255 dates;
        BlockDateLine(v, dates);
        MoveTo(42, static_cast<int16_t>(cell->bottom - 4));
        DrawString(dates);
    }
    ForeColor(blackColor);
}

void CVocabSelector::DoDragList(Point mouse, int16_t) {
    if (itsLibrary == nullptr || itsLibrary->itsDoc == nullptr) return;
    RgnHandle outline = NewRgn();
    Rect bounds;
    MakeSelectedRgn(outline, &bounds);
    // The drag goes over the whole desktop, so it is followed in global coordinates: the
    // outline's horizontal centre under the mouse, its top 15 pixels above it.
    Point start = mouse;
    LocalToGlobal(&start);
    // With an outline from 0 to 200 across and its top at 60, a mouse at 300 across and 400 down
    // moves it by 300 - 100 = 200 and 400 - 15 - 60 = 325, so its top lands at 385.
    OffsetRgn(outline, static_cast<int16_t>(start.h - (bounds.left + bounds.right) / 2),
              static_cast<int16_t>(start.v - kDragOutlineRise - bounds.top));
    const Rect everywhere{-32000, -32000, 32000, 32000};
    const int32_t moved = DragGrayRgn(outline, start, &everywhere, &everywhere, 0, nullptr);
    // DragGrayRgn packs the vertical distance in the high word and the horizontal in the low. The
    // cast to 16 bits brings back the sign: 0xFFF6 is 10 pixels to the left.
    const int16_t dv = static_cast<int16_t>(moved >> 16), dh = static_cast<int16_t>(moved & 0xFFFF);
    const Point end{static_cast<int16_t>(start.v + dv), static_cast<int16_t>(start.h + dh)};
    if (!DropAt(end)) {
        // Nothing took the drop: the outline flashes where it was let go, in this list's
        // window.
        Prepare();
        // The region is still at its starting place in global coordinates. Adding mouse - start
        // turns it back to this window's coordinates, and dh and dv carry it to where it was let
        // go.
        OffsetRgn(outline, static_cast<int16_t>(dh + mouse.h - start.h), static_cast<int16_t>(dv + mouse.v - start.v));
        PenMode(patXor);
        PenPat(&qd.gray);
        // Drawing twice with patXor restores the screen, so the count must be even: eight passes
        // make four flashes and leave no trace.
        for (int i = 0; i < 8; ++i) {
            FrameRgn(outline);
            uint32_t ticks = 0;
            Delay(2, &ticks);
        }
        PenNormal();
    }
    DisposeRgn(outline);
}

Boolean CVocabSelector::DropAt(Point globalPt) {
    // Cleared before the command, since a true left from an earlier drop would make a refusal look
    // like success. The receiving side has to set it while DoCommand runs.
    gMovedVocabs = false;
    WindowPtr found = nullptr;
    FindWindow(globalPt, &found);
    // Windows of kind 1000 or less are turned away before CWindow is asked about them, as is a
    // drop on the bare desktop.
    if (found == nullptr || GetWindowKind(found) <= 1000) return false;
    CWindow* window = CWindow::FromMacWindow(found);
    CBureaucrat* director = window != nullptr ? window->GetSupervisor() : nullptr;
    if (director == nullptr) return false;
    // The receiver finds the source here, and it is valid only during the command; it is reset at
    // once so that no later command takes it for a drop.
    gSourceLibDoc = itsLibrary->itsDoc;
    director->DoCommand(kCmdTakeDroppedVocabs);
    gSourceLibDoc = nullptr;
    if (!gMovedVocabs) return false;
    for (int16_t i = 1; i <= numItems; ++i)
        if (IsSelected(i)) RemoveSelection(i);
    // The rows are drawn again plain, also when the drop made another window the front one.
    Refresh();
    return true;
}
