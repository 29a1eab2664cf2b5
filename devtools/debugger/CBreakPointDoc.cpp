// devtools/debugger/CBreakPointDoc.cpp
#include "devtools/debugger/CBreakPointDoc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devtools/debugger/CBreakCondition.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CVariablesPane.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/PStrings.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerFrames.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "shell/documents/CTextDoc.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Shows the breakpoints of one model as a grid with a row for each record and three columns:
// enabled mark, location and condition. The document builds the window and ties itself to the top
// worksheet, while the pane draws and edits. Neither keeps records: the list is asked for each
// time, so UpdateDisplay must follow a change in its length to bring row count and bounds up to
// date. Edits go straight into the record; then the worksheet is marked dirty and the debugger
// windows that show the block are refreshed.
DEFINE_CLASS_INFO(CBreakPointDoc, CDocHdFt)
DEFINE_CLASS_INFO(CBreakPointPane, CGridSelectorFix)

namespace {

constexpr int16_t kCellHeight = 12;
constexpr int32_t kCmdClear = 21, kUndo = 16, kNewTextFile = 1601;
constexpr int16_t kEditItems = 700, kClearItem = 19;   // "Clear"
constexpr unsigned char kBackspace = 8;
constexpr Byte kForwardDelete = 0x75;
constexpr RGBColor kGrey{30000, 30000, 30000};
constexpr int16_t kObjBlock = 1;

void Append(Str255 to, const unsigned char* bytes, size_t n) {
    // Cuts what no longer fits: with 250 characters present and 10 to add, only 5 are taken, so
    // the length byte can't pass 255.
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], bytes, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void AppendP(Str255 to, ConstStr255Param s) { Append(to, s + 1, s[0]); }
void AppendC(Str255 to, const char* s) { Append(to, reinterpret_cast<const unsigned char*>(s), std::strlen(s)); }

// Reads four bytes at a byte offset without needing alignment. The record must have passed
// BreakPointDocSound first.
int32_t Word(Handle record, int32_t at) {
    int32_t v;
    std::memcpy(&v, *record + at, 4);
    return v;
}
bool BreakPointDocSound(Handle record) {
    // Also turns down a handle whose block is gone or too short, so the fixed offsets below stay
    // inside the record.
    return record != nullptr && *record != nullptr && GetHandleSize(record) >= breakpoint::kMinimumSize;
}

CDocument* ModelDocument(CWorkSht* top) { return top != nullptr ? reinterpret_cast<CDocument*>(top->modelDoc) : nullptr; }

// The block of a record in a model: an ordinary library block at its global index.
CBlock* BlockIn(CWorkSht* top, Handle record) {
    // The record is checked before Word reads through it.
    if (top == nullptr || !BreakPointDocSound(record)) return nullptr;
    CKorvanArray* blocks = top->globalBlocks;
    // Indexes count from 1, so 0 and numbers past the end both mean no block.
    const int32_t index = Word(record, breakpoint::kBlock);
    if (blocks == nullptr || index < 1 || index > blocks->GetNumItems()) return nullptr;
    CObject* o = static_cast<CObject*>(blocks->NthItem(index));
    if (o == nullptr || !member(o, CBlock)) return nullptr;
    auto* block = static_cast<CBlock*>(o);
    return block->objKind == kObjBlock ? block : nullptr;
}

// The block's debugger windows show the changed marks.
void RefreshDebuggers(CBlock* block) {
    // A block can be shown in two places: its own debugger window and the model's common one. The
    // common window is touched only while it shows this very block.
    if (block == nullptr) return;
    if (block->debugDoc != nullptr && member(block->debugDoc, CDebugSourceDoc))
        static_cast<CDebugSourceDoc*>(block->debugDoc)->UpdateDisplay(block);
    CWorkSht* top = block->itsWorkSht != nullptr ? block->itsWorkSht->TopWorkSht() : nullptr;
    CObject* d = top != nullptr ? top->debuggerWindow : nullptr;
    if (d != nullptr && member(d, CDebugSourceDoc) && static_cast<CDebugSourceDoc*>(d)->itsBlock == block) {
        auto* debugger = static_cast<CDebugSourceDoc*>(d);
        debugger->UpdateDisplay(block);
        if (CBreakPointMargin* margin = debugger->Margin()) margin->Refresh();
    }
    if (block->debugDoc != nullptr && member(block->debugDoc, CDebugSourceDoc))
        if (CBreakPointMargin* margin = static_cast<CDebugSourceDoc*>(block->debugDoc)->Margin()) margin->Refresh();
}

}  // namespace

void RefreshBreakpointMarks(CBlock* block) {
    // Repaints just the margins, without the UpdateDisplay calls that RefreshDebuggers makes.
    if (block == nullptr) return;
    const auto refresh = [](CObject* d) {
        if (d == nullptr || !member(d, CDebugSourceDoc)) return;
        if (CBreakPointMargin* margin = static_cast<CDebugSourceDoc*>(d)->Margin()) margin->Refresh();
    };
    refresh(block->debugDoc);
    CWorkSht* top = block->itsWorkSht != nullptr ? block->itsWorkSht->TopWorkSht() : nullptr;
    CObject* d = top != nullptr ? top->debuggerWindow : nullptr;
    if (d != nullptr && member(d, CDebugSourceDoc) && static_cast<CDebugSourceDoc*>(d)->itsBlock == block) refresh(d);
}

// --- The window ------------------------------------------------------------------------------------------------

void CBreakPointDoc::IBreakPointDoc(CWorkSht* top) {
    itsWorkSht = top;
    itsPane = nullptr;
    docName[0] = 0;
    // Registered so that ListBreakpointsAnew can find the window from any worksheet of the model.
    // Dispose takes the entry out again.
    top->breakpointWindow = this;
    IDocHdFt(gApplication, true);
    footerText[0] = 0;
    BuildWindow();
    Select();
}

// Null without a worksheet, and possibly null for a model that has no list, so callers test the
// result.
CBreakPointList* CBreakPointDoc::List() {
    return itsWorkSht != nullptr ? TheModelDocuments().BreakpointsOf(reinterpret_cast<CObject*>(itsWorkSht->modelDoc), false)
                                 : nullptr;
}

CBlock* CBreakPointDoc::RecordBlock(Handle record) { return BlockIn(itsWorkSht, record); }

void CBreakPointDoc::BuildWindow() {
    window = new CWindow;
    window->IWindow(kBreakPointWindowID, false, gDesktop, this);
    if (gDecorator != nullptr) gDecorator->PlaceBreakPointWindow(window);
    window->SetActClick(true);
    reinterpret_cast<WindowPeek>(window->GetMacPort())->windowKind = kBreakPointWindowKind;
    // The pane needs the window to exist, and its contents are set up before the window is shown.
    itsPane = new CBreakPointPane;
    itsPane->IBreakPointPane(this);
    mainPane = itsPane;
    // Keys go to the pane, which is how the delete keys reach the list.
    gopher = itsPane;
    UpdateDisplay();

    Str255 title, name;
    // The title is a text from the resources followed by the worksheet's name. Header and footer
    // repeat it, the footer with a separator behind it.
    GetIndString(title, kDebuggerSaveItems, kBreakpointsTitleItem);
    itsWorkSht->GetName(name);
    AppendP(title, name);
    window->SetTitle(title);
    MakeHeaderAndFooter(window);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    CopyPString(title, footerText);
    Append(footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    updateFooter();
    window->Show();
}

void CBreakPointDoc::UpdateDisplay() {
    if (itsPane != nullptr) itsPane->UpdateDisplay();
}

void CBreakPointDoc::Select() {
    if (window == nullptr) return;
    window->Show();
    window->Select();
}

void CBreakPointDoc::SetName(ConstStr255Param name) {
    // Kept for GetName; window title, header and footer are made from the same text, so all three
    // change together.
    CopyPString(name, docName);
    Str255 title;
    GetIndString(title, kTextTitleList, kTextTitleItem);
    AppendC(title, "\"");
    AppendP(title, name);
    AppendC(title, "\"");
    if (window != nullptr) window->SetTitle(title);
    if (itsHeader != nullptr) itsHeader->SetTextPtr(title + 1, title[0]);
    CopyPString(title, footerText);
    Append(footerText, kFooterSeparator + 1, kFooterSeparator[0]);
    updateFooter();
}

void CBreakPointDoc::GetName(Str255 theName) { CopyPString(docName, theName); }

// The list may have changed while the window was behind (an undo, another window).
void CBreakPointDoc::Activate() {
    // The window's model becomes the debugged one first, so the refresh and later commands work on
    // the right model.
    ActivateDebuggedModel(itsWorkSht);
    UpdateDisplay();
    CDocHdFt::Activate();
}

void CBreakPointDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kCmdOpenNotebook1:
    case kCmdOpenNotebook2:
        if (itsWorkSht != nullptr) itsWorkSht->OpenNotebook(theCommand, false);
        return;
    case cmdSave:
    case cmdSaveAs:
        // The window has no file of its own, so saving means saving the model.
        if (CDocument* model = ModelDocument(itsWorkSht)) model->DoCommand(theCommand);
        return;
    default:
        CDocHdFt::DoCommand(theCommand);
    }
}

// Revert and the source window's commands act on nothing here: they stay as the chain
// leaves them.
void CBreakPointDoc::UpdateMenus() {
    // The base class sets its state first; the lines below then override it.
    CDocHdFt::UpdateMenus();
    if (gBartender == nullptr) return;
    for (int32_t command : {int32_t{kCmdOpenNotebook1}, int32_t{kCmdOpenNotebook2}, kNewTextFile})
        gBartender->EnableCmd(command);
    CDocument* model = ModelDocument(itsWorkSht);
    // Save follows the model's dirty flag and not this window's.
    if (model != nullptr && model->dirty) gBartender->EnableCmd(cmdSave);
    else gBartender->DisableCmd(cmdSave);
    if (model != nullptr) gBartender->EnableCmd(cmdSaveAs);
    gBartender->DisableCmd(kUndo);
    constexpr std::pair<int32_t, int16_t> kTexts[] = {{cmdSave, 9}, {cmdSaveAs, 10}};
    for (const auto& [command, item] : kTexts) {
        Str255 text;
        GetIndString(text, kDebuggerSaveItems, item);
        // An empty text, as when the resource is absent, leaves the menu item's wording alone.
        if (text[0] > 0) gBartender->SetCmdText(command, text);
    }
}

void CBreakPointDoc::Dispose() {
    // Cleared only if it still names this window, so a newer window's entry survives.
    if (itsWorkSht != nullptr && itsWorkSht->breakpointWindow == this) itsWorkSht->breakpointWindow = nullptr;
    itsWorkSht = nullptr;
    CDocHdFt::Dispose();
}

CBreakPointDoc* NewBreakPointWindow(CWorkSht* top) {
    auto* doc = new CBreakPointDoc;
    doc->IBreakPointDoc(top);
    return doc;
}

// Does nothing when no window is open, so it can follow any change to the list.
void ListBreakpointsAnew(CWorkSht* ws) {
    CObject* window = ws != nullptr ? ws->TopWorkSht()->breakpointWindow : nullptr;
    if (window != nullptr && member(window, CBreakPointDoc)) static_cast<CBreakPointDoc*>(window)->UpdateDisplay();
}

// --- The list ---------------------------------------------------------------------------------------------------

void CBreakPointPane::IBreakPointPane(CBreakPointDoc* aDoc) {
    itsDoc = aDoc;
    // In pixels. The first two place the dividers, at 12 and 232; FindItemBox gives the last
    // column a fixed width of its own.
    widths[0] = 12;
    widths[1] = 220;
    widths[2] = 220;
    // Allocated once and used again for each cell drawn; Dispose frees it.
    savedClip = NewRgn();
    itsScroll = new CScrollPane;
    itsScroll->IScrollPane(aDoc->window, aDoc, 0, 0, 0, 0, sizELASTIC, sizELASTIC, true, true, true);
    itsScroll->FitToEnclFrame(true, true);
    IGridSelectorFix(itsScroll, aDoc, 0, 0, sizELASTIC, sizELASTIC, 0, 0, 1, 3, 100, kCellHeight);
    // The grid starts with one row, so the counts are set to none until UpdateDisplay has read the
    // list.
    numItems = 0;
    rows = 0;
    itsScroll->InstallPanorama(this);
    FitToEnclosure(true, true);
    SetGridOn(false);
    wantsClicks = true;
}

void CBreakPointPane::Dispose() {
    if (savedClip != nullptr) DisposeRgn(savedClip);
    savedClip = nullptr;
    CGridSelectorFix::Dispose();
}

void CBreakPointPane::UpdateDisplay() {
    if (CBreakPointList* list = itsDoc->List()) {
        // 10,000 rows make 30,000 items, which still fits the 16-bit item number.
        rows = static_cast<int16_t>(std::min<int32_t>(list->Count(), 10000));
        columns = 3;
        numItems = static_cast<int16_t>(rows * 3);
        // A selection past the new end is dropped, or later commands would ask for a row that is
        // gone.
        if (selection > numItems) selection = 0;
        // Counted from 1 with the far edges one past the last cell: 5 rows give 1 to 6, 3 columns
        // 1 to 4.
        const LongRect cells{1, 1, static_cast<int32_t>(rows) + 1, 4};
        SetBounds(&cells);
    }
    Refresh();
}

// Items run along the rows, three to a row. A point at h 100, v 13 is in row (13 - 1) / 12 + 1 = 2
// and column 2, so it is item 5. Below the last row the answer is 0.
int16_t CBreakPointPane::FindItem(Point framePt) {
    const int16_t row = static_cast<int16_t>((framePt.v - 1) / kCellHeight + 1);
    const int16_t column = framePt.h - 1 < widths[0] ? 1 : framePt.h - 1 < widths[0] + widths[1] ? 2 : 3;
    return row >= 1 && row <= rows ? static_cast<int16_t>((row - 1) * 3 + column) : 0;
}

// The reverse of FindItem: item 5 is row 2, middle column, and gets top 12, bottom 24, left 12 and
// right 232 at the first widths.
void CBreakPointPane::FindItemBox(int16_t item, Rect* box) {
    const int16_t row = static_cast<int16_t>((item - 1) / 3 + 1), c = static_cast<int16_t>((item - 1) % 3);
    box->top = static_cast<int16_t>((row - 1) * kCellHeight);
    box->bottom = static_cast<int16_t>(box->top + kCellHeight);
    box->left = c == 0 ? 0 : c == 1 ? widths[0] : static_cast<int16_t>(widths[0] + widths[1]);
    box->right = static_cast<int16_t>(box->left + (c == 0 ? widths[0] : c == 1 ? widths[1] : 1000));
    if (gridOn) {
        --box->right;
        --box->bottom;
    }
}

// Builds function, line number, the block's index and its name. The text stays empty when the
// record or its block can't be found.
void CBreakPointPane::LocationText(int16_t row, Str255 text) {
    text[0] = 0;
    CBreakPointList* list = itsDoc->List();
    Handle record = list != nullptr ? list->Record(row) : nullptr;
    CBlock* block = itsDoc->RecordBlock(record);
    if (block == nullptr) return;
    Str63 function;
    FindFuncFromLineNum(block->itsVocab != nullptr ? block->itsVocab->Res(kVocabDBUG) : nullptr,
                        Word(record, breakpoint::kLine), Word(record, breakpoint::kFile), function);
    AppendP(text, function);
    AppendC(text, ", line ");
    AppendC(text, std::to_string(Word(record, breakpoint::kLine)).c_str());
    AppendC(text, ", ");
    Str255 part;
    block->GetIndexString(part);
    AppendP(text, part);
    block->GetName(part);
    AppendP(text, part);
}

// Starts out grey and empty. A record without a condition shows a fixed text and stays grey; one
// with a condition is grey only if its shown byte is 0.
void CBreakPointPane::ConditionText(int16_t row, Str255 text, Boolean* grey) {
    text[0] = 0;
    *grey = true;
    CBreakPointList* list = itsDoc->List();
    Handle record = list != nullptr ? list->Record(row) : nullptr;
    if (!BreakPointDocSound(record)) return;
    list->GetExpressionString(record, text);
    if (text[0] == 0) {
        GetIndString(text, kDebuggerStrings, kNoConditionItem);
        return;
    }
    *grey = reinterpret_cast<uint8_t*>(*record)[breakpoint::kShown] == 0;
}

void CBreakPointPane::Draw(Rect* area) {
    BackColor(whiteColor);
    ForeColor(blackColor);
    EraseRect(area);
    CGridSelectorFix::Draw(area);
    PenPat(&qd.gray);
    // The dividers are drawn after the cells, so the cells' own drawing can't cover them.
    for (int16_t x : {widths[0], static_cast<int16_t>(widths[0] + widths[1])}) {
        MoveTo(x, area->top);
        LineTo(x, area->bottom);
    }
    PenNormal();
}

void CBreakPointPane::DrawItem(int16_t item, Rect* box) {
    CBreakPointList* list = itsDoc->List();
    if (item < 1 || item > numItems || list == nullptr) return;
    const int16_t row = static_cast<int16_t>((item - 1) / 3 + 1);
    Handle record = list->Record(row);
    // A record whose block can't be found leaves its cells blank.
    if (itsDoc->RecordBlock(record) == nullptr) return;
    // The clip is saved here and put back at the end. In between it is the part of the cell inside
    // the frame, so a long text stops at the next column.
    GetClip(savedClip);
    LongRect frameL{};
    GetFrame(&frameL);
    Rect frameQ, clip;
    FrameToQDR(&frameL, &frameQ);
    SectRect(box, &frameQ, &clip);
    ClipRect(&clip);
    TextFont(1);
    TextSize(9);
    TextFace(0);
    Str255 text;
    switch ((item - 1) % 3) {
    case 0: {
        Rect oval = *box;
        // A cell of 12 by 12 leaves a mark of 6 by 6: filled red when enabled, an outline alone
        // when disabled.
        InsetRect(&oval, 3, 3);
        if ((*record)[breakpoint::kEnabled] != 0) {
            ForeColor(redColor);
            PaintOval(&oval);
        }
        ForeColor(blackColor);
        FrameOval(&oval);
        break;
    }
    case 1:
        LocationText(row, text);
        MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
        DrawString(text);
        break;
    default: {
        Boolean grey = true;
        ConditionText(row, text, &grey);
        if (grey) RGBForeColor(&kGrey);
        MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
        DrawString(text);
        break;
    }
    }
    ForeColor(blackColor);
    SetClip(savedClip);
}

Boolean CBreakPointPane::NearEdge(int16_t h) const {
    const int16_t e = static_cast<int16_t>(widths[0] + widths[1]);
    // With the divider at 232 this is true for 231, 232 and 233.
    return h > e - 2 && h < e + 2;
}

void CBreakPointPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // Tested before the cells, because the divider's zone overlaps the columns on both sides.
    if (NearEdge(hitPt.h)) {
        auto* drag = new CVariablesDrag;
        drag->IVariablesDrag(this);
        LongPt start;
        QDToFrame(hitPt, &start);
        LongRect pin{};
        GetFrame(&pin);
        TrackMouse(drag, &start, &pin);
        // The divider's position less the first column: let go at 300, the second column becomes
        // 288 wide. It never gets narrower than 1, so the divider can be grabbed again.
        widths[1] = static_cast<int16_t>(std::max(1, drag->result - widths[0]));
        cellWidth = widths[1];
        drag->Dispose();
        Refresh();
        return;
    }
    const int16_t item = FindItem(hitPt);
    // A click in the first column switches the breakpoint on or off and leaves the selection as it
    // is.
    if (item >= 1 && (item - 1) % 3 == 0) {
        CBreakPointList* list = itsDoc->List();
        Handle record = list != nullptr ? list->Record((item - 1) / 3 + 1) : nullptr;
        if (!BreakPointDocSound(record)) return;
        (*record)[breakpoint::kEnabled] = (*record)[breakpoint::kEnabled] != 0 ? 0 : 1;
        if (CBlock* block = itsDoc->RecordBlock(record)) {
            // The flag is saved with the model, so the change has to mark it dirty.
            if (block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
            RefreshDebuggers(block);
        }
        Refresh();
        return;
    }
    CGridSelectorFix::DoClick(hitPt, modifierKeys, when);
}

void CBreakPointPane::DoDoubleClick() {
    CBreakPointList* list = itsDoc->List();
    if (selection < 1 || list == nullptr) return;
    Handle record = list->Record((selection - 1) / 3 + 1);
    if (!BreakPointDocSound(record)) return;
    // Counted from 0: column 1 opens the source at the breakpoint, column 2 the condition dialog.
    // The mark has no double-click action of its own.
    switch ((selection - 1) % 3) {
    case 1: {
        CBlock* block = itsDoc->RecordBlock(record);
        if (block == nullptr) return;
        block->OpenDebuggingWindow();
        // Checked after opening, since the window may not have come up or may be of another kind.
        if (block->debugDoc != nullptr && member(block->debugDoc, CDebugSourceDoc))
            static_cast<CDebugSourceDoc*>(block->debugDoc)->ShowBreakPoint(record);
        return;
    }
    case 2: {
        auto* dialog = new CBreakCondition;
        // Decides only whether the model becomes dirty. Clearing the cached operands and
        // refreshing the marks happen after Cancel too.
        Boolean ok = false;
        TRY {
            ok = dialog->IBreakCondition(record, nullptr);
        } CATCH {
            dialog->Dispose();   // the failure goes on to the caller
        } ENDTRY
        if (ok && gActiveModelWorkSht != nullptr) gActiveModelWorkSht->TopWorkSht()->SetDirty();
        // The next stop looks the operands up again.
        std::memset(*record + breakpoint::kLeftCache, 0, 8);
        dialog->Dispose();
        // The margins mark a conditional breakpoint otherwise than a plain one.
        RefreshDebuggers(itsDoc->RecordBlock(record));
        if (itsDoc->window != nullptr) itsDoc->window->Select();
        Refresh();
        return;
    }
    default:
        return;
    }
}

void CBreakPointPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    (void)mouseRgn;
    LongPt p;
    QDToFrame(where, &p);
    CursHandle split = NearEdge(static_cast<int16_t>(p.h)) ? GetCursor(kDividerCursor) : nullptr;
    // The arrow is also the fallback when the divider cursor can't be loaded.
    if (split != nullptr && *split != nullptr) SetCursor(*split);
    else InitCursor();
}

void CBreakPointPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    if (gGopher == this && (theChar == kBackspace || keyCode == kForwardDelete)) {
        // Makes the pane ready for drawing, since the command refreshes the list.
        Prepare();
        DoCommand(kCmdClear);
    }
    CGridSelectorFix::DoKeyDown(theChar, keyCode, macEvent);
}

void CBreakPointPane::DeleteSelected() {
    CBreakPointList* list = itsDoc->List();
    if (selection < 1 || selection > numItems || list == nullptr) return;
    const int32_t row = (selection - 1) / 3 + 1;
    // The block is looked up before the record is deleted, as its index is stored in the record
    // and is still needed for the refresh.
    CBlock* block = itsDoc->RecordBlock(list->Record(row));
    list->DeleteRecord(row);
    // Cleared before the update, or the row that moves up would appear selected.
    selection = 0;
    UpdateDisplay();
    if (block != nullptr) {
        if (block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
        RefreshDebuggers(block);
    }
}

void CBreakPointPane::DoCommand(int32_t theCommand) {
    if (theCommand == kCmdClear) {
        DeleteSelected();
        return;
    }
    // Other commands go straight to the supervisor and not through the grid class.
    if (supervisor != nullptr) supervisor->DoCommand(theCommand);
}

void CBreakPointPane::UpdateMenus() {
    CGridSelectorFix::UpdateMenus();
    // Clear is offered only while the selection names an existing row, the same test that
    // DeleteSelected makes.
    if (gBartender == nullptr || selection < 1 || selection > numItems) return;
    gBartender->EnableCmd(kCmdClear);
    Str255 text;
    GetIndString(text, kEditItems, kClearItem);
    if (text[0] > 0) gBartender->SetCmdText(kCmdClear, text);
}

Boolean CBreakPointPane::BecomeGopher(Boolean becoming) {
    CGridSelectorFix::BecomeGopher(becoming);
    // Accepts the change in either direction, whatever the base class answers.
    return true;
}

void CBreakPointPane::Activate() {
    CGridSelectorFix::Activate();
    Refresh();
}

void CBreakPointPane::Deactivate() {
    CGridSelectorFix::Deactivate();
    Refresh();
}
