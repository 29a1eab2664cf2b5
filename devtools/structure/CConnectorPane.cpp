// devtools/structure/CConnectorPane.cpp
#include "devtools/structure/CConnectorPane.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "framework/controls/CResizeBox.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/core/PStrings.h"
#include "framework/docs/CDocument.h"
#include "framework/fastedit/BClickMargin.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/TabText.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/drag/Drag.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

// Shows a block's connector names as a list of one column and lets them be added, removed,
// renamed, copied, dragged and printed. UpdateDisplay fills the names table from the host's
// connector list, and MakeCLST packs the table into that form again. A click picks a row, or adds
// one below the last, and StartEditCon lays an editor over it. The rename ends when that editor
// loses the keyboard: ProviderChanged calls EndEditCon, which checks the name, stores it and tells
// the host. Rows count from 1, and the table and count must agree before the host is told of a
// change.
DEFINE_CLASS_INFO(CConnectorPane, CGridSelectorFix)
DEFINE_CLASS_INFO(CConNameEdit, CEditText)

namespace {
constexpr int32_t kCopy = 19;
constexpr int32_t kClear = 21;
constexpr int16_t kApplFont = 1;
constexpr int16_t kListTextSize = 9;
constexpr int16_t kHeldColumn = 5;
constexpr int16_t kEditorLineWidth = 400;
constexpr int16_t kEditorIndent = 3;
constexpr int16_t kDragWidth = 40;
constexpr int16_t kPrintBands = 42;
// The byte written after each name; UpdateDisplay steps over it without looking at its value.
constexpr uint8_t kCLSTFlag = 0xFF;
constexpr unsigned char kCharEnter = 3, kConnectorPaneCharBackspace = 8, kCharReturn = 13;
constexpr unsigned char kConnectorPaneCharLeft = 28, kConnectorPaneCharDown = 31;   // the arrow keys, 28 to 31

// Ignores letter case, so two names that differ only in case count as the same connector.
bool EqualNames(ConstStr255Param a, ConstStr255Param b) {
    if (a[0] != b[0]) return false;
    for (int i = 1; i <= a[0]; ++i)
        if (std::tolower(a[i]) != std::tolower(b[i])) return false;
    return true;
}

// TextEdit calls this while the mouse is held: true lets it go on tracking, and doing nothing else
// keeps the text from scrolling.
Boolean NoScrolling() { return true; }
}  // namespace

// --- The in-place editor --------------------------------------------------------------------------------------

void CConNameEdit::IConNameEdit(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                int16_t aLineWidth) {
    IEditText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    // A click keeps the name where it is.
    TEAutoView(false, macTE);
    TESetClickLoop(&NoScrolling, macTE);
}

void CConNameEdit::Dispose() {
    // Going with its window: no rename is ended.
    if (itsPane != nullptr) {
        // With both pointers cleared IsEditing answers false, and a later StartEditCon would build
        // a new editor instead of using this one.
        itsPane->conNameEdit = nullptr;
        itsPane->editMargin = nullptr;
    }
    CEditText::Dispose();
}

void CConNameEdit::TypeChar(unsigned char theChar, int16_t modifiers) {
    // Only single characters are filtered here; the name as a whole is judged in EndEditCon.
    if (std::isalnum(theChar) || theChar == '_' || theChar == kConnectorPaneCharBackspace ||
        (theChar >= kConnectorPaneCharLeft && theChar <= kConnectorPaneCharDown)) {
        CEditText::TypeChar(theChar, modifiers);
        return;
    }
    if (theChar == kCharReturn || theChar == kCharEnter) {
        // Handing the keyboard back to the list ends the rename (ProviderChanged).
        if (itsPane != nullptr) itsPane->BecomeGopher(true);
        return;
    }
    // Typing can hide the cursor, so the arrow is brought back before the alert. The refused
    // character is dropped.
    InitCursor();
    StopAlert(kConNameCharAlert, nullptr);
}

// --- The list ----------------------------------------------------------------------------------------------------

void CConnectorPane::IConnectorPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight,
                                    StructurePaneHost* aStructureDoc) {
    structureDoc = aStructureDoc;
    CView* window = structureDoc->ScriptWindow();
    CDocument* doc = structureDoc->ScriptDocument();
    // The scroll pane comes first because it is both the enclosure and the supervisor given to
    // this list below.
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(window, doc, aWidth, aHeight, hEncl, vEncl, sizFIXEDLEFT, sizFIXEDTOP, true, true, false);
    auto* resize = new CResizeBox;
    resize->IResizeBox(itsScroll, doc, structureDoc->PaneLayout(), itsScroll, kResizeHeight, 60, 60);
    IGridSelectorFix(itsScroll, doc, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 1, kConnectorCellWidth,
                     kConnectorRowHeight);
    itsScroll->InstallPanorama(this);
    // The list was set up with a width and height of 0 and takes its size from the scroll pane
    // here.
    FitToEnclosure(true, true);
    SetGridOn(false);
    std::memset(names, 0, sizeof names);
    count = 0;
    editedRow = 0;
    wantsClicks = true;
    SetCanBeGopher(true);   // a click in the list gives it the keyboard
    BecomeGopher(true);
}

void CConnectorPane::UpdateDisplay() {
    Prepare();
    // Done while the old names and count still stand, since a row number means nothing once the
    // table is refilled.
    ChangeSelection(0);
    std::memset(names, 0, sizeof names);
    int16_t taken = 0;
    if (Handle clst = structureDoc->ConnectorList(); clst != nullptr) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*clst);
        const Size size = GetHandleSize(clst);
        Size at = 0;
        // Each entry is a length byte, the name and one more byte. A length of 0 ends the list, as
        // do the end of the handle and a full table.
        while (at < size && bytes[at] != 0 && taken < kMaxConnectors) {
            const int length = bytes[at];
            if (at + 1 + length > size) break;   // a damaged entry ends the list
            ++taken;
            const int kept = std::min(length, 31);   // longer names are cut to what a row holds
            names[taken][0] = static_cast<unsigned char>(kept);
            std::memcpy(names[taken] + 1, bytes + at + 1, static_cast<size_t>(kept));
            // Steps by the full length, not the shortened one, plus the two bytes around the name:
            // a name of 3 letters at 0 puts the next entry at 5.
            at += length + 2;
        }
    }
    Refresh();
    count = taken;
    numItems = taken;
    rows = taken;
    // The far edges lie one past the last cell, so three names give rows 1 to 3 in column 1.
    LongRect b{1, 1, taken + 1, 2};
    SetBounds(&b);
    LongPt top{1, 1};
    ScrollTo(&top, false);
}

// The name Ab alone gives 5 bytes: 2, the two letters, the flag and the closing 0. An empty table
// gives just the 0. The new handle is the caller's to dispose of.
Handle CConnectorPane::MakeCLST() {
    std::string bytes;
    for (int16_t n = 1; n <= count; ++n) {
        bytes += static_cast<char>(names[n][0]);
        bytes.append(reinterpret_cast<const char*>(names[n] + 1), names[n][0]);
        bytes += static_cast<char>(kCLSTFlag);
    }
    bytes += '\0';
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    FailNIL(h);
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

bool CConnectorPane::NameInTable(ConstStr255Param name) const {
    for (int16_t n = 1; n <= count; ++n)
        if (EqualNames(names[n], name)) return true;
    return false;
}

void CConnectorPane::GetNewName(Str255 name) {
    // Tries Con1In, Con2In and so on until a name is free both in this table and with the host.
    for (int i = 1;; ++i) {
        ToPascal("Con" + std::to_string(i) + "In", name);
        if (!NameInTable(name) && !structureDoc->NameTaken(name, -1)) return;
    }
}

// Without a name the connector goes to the end under a generated one. With a name it goes to the
// position asked for, brought into 1 to count + 1, and the rows from there on move down. Returns
// the row used.
int16_t CConnectorPane::AddNewConnector(int16_t position, ConstStr255Param name, Str255 newName) {
    Str255 taken;
    int16_t row;
    if (name == nullptr) {
        GetNewName(taken);
        row = static_cast<int16_t>(count + 1);
    } else {
        CopyPString(name, taken);
        row = std::clamp<int16_t>(position, 1, static_cast<int16_t>(count + 1));
        // Runs from the last row backward, so that no name is overwritten before it is copied:
        // with 3 names and position 2, row 3 goes to 4 and then 2 to 3.
        for (int16_t n = count; n >= row; --n) std::memcpy(names[n + 1], names[n], sizeof names[n]);
    }
    // A row holds at most 31 characters, while newName hands back the name at its full length.
    const uint8_t kept = std::min<uint8_t>(taken[0], 31);
    names[row][0] = kept;
    std::memcpy(names[row] + 1, taken + 1, kept);
    CopyPString(taken, newName);
    ++count;
    // Comes last, because the host rebuilds its connector list from this table.
    structureDoc->MarkConnectorsChanged();
    return row;
}

void CConnectorPane::DeleteConnector(int16_t number) {
    if (number < 1 || number > count) return;
    // Closes the gap from the front: removing 2 of 4 moves 3 to 2 and 4 to 3, and then slot 4 is
    // emptied.
    for (int16_t n = number; n < count; ++n) std::memcpy(names[n], names[n + 1], sizeof names[n]);
    names[count][0] = 0;
    --count;
    structureDoc->MarkConnectorsChanged();
}

// --- Renaming in place -----------------------------------------------------------------------------------------

Boolean CConnectorPane::IsEditing() const { return editMargin != nullptr && editMargin->visible; }

void CConnectorPane::StartEditCon(Point, int16_t, int32_t) {
    if (selection < 1 || selection > count) return;
    Rect cell{};
    FindItemBox(selection, &cell);
    // Kept apart from selection, which Deactivate can set to 0 before the rename has ended.
    editedRow = selection;
    Prepare();
    HiliteItem(selection, kHiliteOff);
    const int16_t w = static_cast<int16_t>(cell.right - cell.left);
    const int16_t h = static_cast<int16_t>(cell.bottom - cell.top);
    // The margin and editor are built at the first rename and kept; later renames only move them
    // to the new cell.
    if (conNameEdit == nullptr) {
        editMargin = new BClickMargin;
        editMargin->IClickMargin(this, this, w, h, cell.left, cell.top, sizFIXEDLEFT, sizFIXEDTOP);
        conNameEdit = new CConNameEdit;
        conNameEdit->IConNameEdit(editMargin, supervisor, w, h, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, kEditorLineWidth);
        conNameEdit->itsPane = this;
        // The pane hears when the editor gives up the keyboard.
        conNameEdit->AddDependent(this);
        conNameEdit->FitToEnclosure(true, true);
        conNameEdit->SetFontNumber(kApplFont);
        conNameEdit->SetFontSize(kListTextSize);
        // Moved in by 3 pixels and then narrowed by 3, so the right edge still meets the cell's.
        conNameEdit->Offset(kEditorIndent, 0, false);
        const Rect narrower{0, 0, 0, static_cast<int16_t>(-kEditorIndent)};
        conNameEdit->ChangeSize(&narrower, false);
    } else {
        editMargin->Place(cell.left, cell.top, false);
    }
    conNameEdit->SetTextPtr(names[editedRow] + 1, names[editedRow][0]);
    // Must come before the editor takes the keyboard: IsEditing reads the margin's visibility, and
    // the list keeps its selection on giving up the keyboard only if IsEditing is true.
    editMargin->Show();
    editMargin->Activate();
    conNameEdit->BecomeGopher(true);
    conNameEdit->SelectAll(true);
}

// Returns false only when the new name is refused. The editor is closed in either case, and a
// refused name leaves the old one in the row.
Boolean CConnectorPane::EndEditCon() {
    if (!IsEditing()) return true;
    // Hiding first makes IsEditing false, so a further notice of a lost keyboard, say while the
    // alert is up, does not end the rename twice.
    editMargin->Hide();
    Str255 newName;
    {
        Handle text = conNameEdit->GetTextHandle();
        // A Pascal string holds its length in one byte, so no more than 255 characters are taken.
        const int32_t n = std::min<int32_t>(conNameEdit->GetLength(), 255);
        newName[0] = static_cast<unsigned char>(n);
        if (text != nullptr && n > 0) std::memcpy(newName + 1, *text, static_cast<size_t>(n));
    }
    const int16_t row = editedRow;
    if (row < 1 || row > count) return true;
    Str31 oldName;
    // The row is blanked below for the check, so this copy is the only way back if the name is
    // refused.
    std::memcpy(oldName, names[row], sizeof oldName);
    Boolean wasOutput = false;
    ConNameBad(oldName, &wasOutput);
    // The row's own old name must not count as taken.
    names[row][0] = 0;
    Boolean isOutput = false;
    // The check also reports whether the name is that of an output, which sets the connector's
    // direction once the name is stored.
    const bool malformed = ConNameBad(newName, &isOutput);
    // A malformed name is not looked up, so the alert gives the one reason that applies.
    const bool taken = !malformed && (NameInTable(newName) || structureDoc->NameTaken(newName, -1));
    if (malformed || taken) {
        static const unsigned char kNoText[1] = {0};
        error(malformed ? kConNameMalformed : kConNameTaken, kNoText, true);
        std::memcpy(names[row], oldName, sizeof oldName);
        Refresh();
        return false;
    }
    // The new name is in the list before the window rebuilds its connector list from it.
    std::memcpy(names[row], newName, static_cast<size_t>(newName[0]) + 1);
    if (!EqualNames(newName, oldName)) structureDoc->MarkConnectorsChanged();
    structureDoc->SetIconConnectorDirection(row, isOutput ? 1 : 0);
    structureDoc->SelectIconConnector(row);
    Refresh();
    return true;
}

void CConnectorPane::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    // The null test matters because a null provider would equal an editor not yet made. The result
    // is ignored: the keyboard is already gone, so the rename is over whatever the check said.
    if (provider == conNameEdit && conNameEdit != nullptr && IsEditing() && reason == kResignedGopher) EndEditCon();
    CGridSelectorFix::ProviderChanged(provider, reason, info);
}

// --- Clicks and focus ------------------------------------------------------------------------------------------

void CConnectorPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    Point at = hitPt;
    int16_t row = 0;
    // Follows the mouse until it is released and selects each row it passes. The body runs at
    // least once, so a quick click counts too.
    do {
        Prepare();
        // The horizontal place is held fixed, so a mouse that strays sideways still finds the row
        // at its height.
        at.h = kHeldColumn;
        const int16_t under = FindItem(at);
        // Outside the rows the last one found is kept, so releasing there still picks it.
        if (under >= 1 && under <= count) {
            row = under;
            if (row != selection) ChangeSelection(row);
        }
        LongPt framePt;
        QDToLongPt(at, &framePt);
        AutoScroll(framePt);
        GetMouse(&at);
    } while (StillDown());
    // row is still 0 only if no listed row was found during the whole press. The height test then
    // uses the point first pressed, not the one where the mouse was released.
    if (row < 1) {
        // A click below the last row adds a connector there and starts naming it.
        if (hitPt.v < count * kConnectorRowHeight) return;
        row = structureDoc->NewConnector();
        if (row < 1) return;
    }
    structureDoc->SelectIconConnector(row);
    // StartEditCon takes its row from selection, so this is set after the host's call, whatever
    // that call did to it.
    selection = row;
    StartEditCon(hitPt, modifierKeys, when);
}

Boolean CConnectorPane::BecomeGopher(Boolean becoming) {
    CGridSelectorFix::BecomeGopher(becoming);
    // Giving the keyboard to the list's own editor must not deactivate the list, as that would
    // clear the row being renamed.
    if (becoming) Activate();
    else if (!IsEditing()) Deactivate();
    return true;
}

void CConnectorPane::Activate() {
    gCurTE = nullptr;
    CGridSelectorFix::Activate();
    // Follows the inherited call, so the bar ends up inactive whatever that call does to it.
    if (itsScroll != nullptr && itsScroll->horizBar != nullptr) itsScroll->horizBar->Deactivate();
}

void CConnectorPane::Deactivate() {
    gCurTE = nullptr;
    // The highlight is taken off while the row number is still known. With selection at 0,
    // UpdateMenus no longer enables Copy and Clear.
    if (selection > 0) {
        Prepare();
        HiliteItem(selection, kHiliteOff);
    }
    selection = 0;
    CGridSelectorFix::Deactivate();
}

// --- Drawing and printing ---------------------------------------------------------------------------------------

void CConnectorPane::Draw(Rect* area) {
    const TabSettingsScope keep;
    BackColor(whiteColor);
    gCurTE = nullptr;
    CGridSelectorFix::Draw(area);
}

void CConnectorPane::DrawItem(int16_t item, Rect* box) {
    if (item < 1 || item > count) return;
    TextFont(kApplFont);
    TextSize(kListTextSize);
    TextFace(normal);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 2));
    DrawString(names[item]);
}

void CConnectorPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    CGridSelectorFix::AboutToPrint(firstPage, lastPage);
    // The scroll offset is taken out for printing; DonePrinting moves back by the same saved
    // amounts.
    savedOrigin[0] = itsScroll->horizOrigin;
    savedOrigin[1] = itsScroll->vertOrigin;
    itsScroll->Offset(savedOrigin[0], savedOrigin[1], false);
    printSlack = 0;
}

void CConnectorPane::PrintPage(int16_t pageNum, int16_t, int16_t pageHeight, PrinterPages* printer) {
    Place(0, 16, false);
    LongRect area{};
    printer->GetPageArea(pageNum, &area);
    // Each page prints fewer pixels than its full height, so its top moves up by all that earlier
    // pages left out. Were rows 12 high and pages 700, page 1 would have a band of 658, drop 10
    // and end at 648; page 2, given a top of 700, would start at 700 - 42 - 10 = 648.
    area.top -= (pageNum - 1) * kPrintBands + printSlack;
    const int32_t band = pageHeight - kPrintBands;
    const int32_t r = band % kConnectorRowHeight;
    area.bottom = area.top + band - r;
    // Adds up from page to page, so the pages have to be printed in order from the first.
    printSlack += r;
    // Turns pixels into a row number from 1: a top of 648 with rows of 12 is row 55, after the 54
    // rows of page 1.
    const LongPt top{area.top / kConnectorRowHeight + 1, position.h};
    ScrollTo(&top, false);
    ForceNextPrepare();
    Prepare();
    FrameToQDR(&area, &cPageArea);
    Draw(&cPageArea);
    cPageArea = Rect{};
    Place(1, 1, false);
}

void CConnectorPane::DonePrinting() {
    CGridSelectorFix::DonePrinting();
    itsScroll->Offset(-savedOrigin[0], -savedOrigin[1], false);
}

// --- Copy and drags ---------------------------------------------------------------------------------------------

void CConnectorPane::UpdateMenus() {
    CGridSelectorFix::UpdateMenus();
    if (gBartender == nullptr || selection < 1) return;
    gBartender->EnableCmd(kCopy);
    // Clear stays off during a rename, matching DoCommand, which does not remove a connector while
    // its name is being edited.
    if (!IsEditing()) gBartender->EnableCmd(kClear);
    Str255 text;
    GetIndString(text, 700, kCopyConnectorText);
    if (text[0] > 0) gBartender->SetCmdText(kCopy, text);
}

void CConnectorPane::DoCommand(int32_t theCommand) {
    // Clear without a valid row, or during a rename, falls through to the supervisor like other
    // commands not handled here.
    if (theCommand == kClear && selection >= 1 && selection <= count && !IsEditing()) {
        structureDoc->RemoveConnector(selection);
        return;
    }
    if (theCommand != kCopy) {
        if (supervisor != nullptr) supervisor->DoCommand(theCommand);
        return;
    }
    if (selection < 1 || selection > count) return;
    if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
    // The scrap gets the bare characters, without the Pascal length byte.
    Handle text = NewHandle(names[selection][0]);
    FailNIL(text);
    std::memcpy(*text, names[selection] + 1, names[selection][0]);
    if (gClipboard != nullptr) {
        gClipboard->EmptyGlobalScrap();
        gClipboard->PutGlobalScrap('TEXT', text);
        gClipboard->UpdateDisplay();
    }
    DisposeHandle(text);
}

Boolean CConnectorPane::ReadyToDrag(Point windowPt) {
    if (conNameEdit == nullptr || !IsEditing()) return false;
    int32_t start = 0, end = 0;
    conNameEdit->GetSelection(&start, &end);
    // A bare insertion point drags nothing; some of the name must be selected.
    if (start == end) return false;
    LongPt framePt;
    WindToFrame(windowPt, &framePt);
    Point qd;
    FrameToQD(&framePt, &qd);
    // FindItem takes QuickDraw coordinates, hence the two conversions. The drag starts only over
    // the row being edited, not over others in the list.
    return FindItem(qd) == editedRow;
}

Boolean CConnectorPane::PackageDragStuff(DragReference theDrag, Point* pt, Rect* r) {
    // Drags the whole name as stored in the table, not the selected part, and without changes
    // still being typed in the editor.
    const unsigned char* name = names[editedRow];
    FailOSErr(AddDragItemFlavor(theDrag, reinterpret_cast<ItemReference>(GetMacPort()), 'TEXT', name + 1, name[0], 0));
    *r = Rect{pt->v, pt->h, static_cast<int16_t>(pt->v + kConnectorRowHeight), static_cast<int16_t>(pt->h + kDragWidth)};
    return true;
}

void CConnectorPane::OLEDragStuff(Ptr* text, int32_t* textLength, Ptr* styles, int32_t* stylesLength) {
    // An empty name still asks for a block of one byte, while the length handed back is 0. The
    // block is not freed here and passes to the caller.
    const unsigned char* name = names[editedRow];
    *textLength = name[0];
    *text = NewPtr(std::max<Size>(name[0], 1));
    FailNIL(*text);
    std::memcpy(*text, name + 1, name[0]);
    if (styles != nullptr) *styles = nullptr;
    if (stylesLength != nullptr) *stylesLength = 0;
}
