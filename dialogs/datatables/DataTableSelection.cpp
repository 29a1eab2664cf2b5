// dialogs/datatables/DataTableSelection.cpp
// Clicks, the selection, the cell editor and its moving on after each accept, and the
// table's commands and menus.
#include <algorithm>
#include <cstring>

#include "blockcall/NumberFormat.h"
#include "dialogs/datatables/CDTDragTask.h"
#include "dialogs/datatables/CDataTable.h"
#include "framework/text/CEditBox.h"
#include "framework/controls/ShellForControls.h"
#include "framework/core/CBureaucrat.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/links/DDELinks.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

namespace {
constexpr int16_t kShiftKey = 0x0200, kControlKey = 0x1000;
constexpr int16_t kDataTableSelectionCellAccept = 27;
// Limit for the editor of a numeric table; a text grid uses its elementSize instead.
constexpr int16_t kEditorLimit = 30;
constexpr int16_t kTableMenuTexts = 700;   // 'STR#': items 8-11 cut to clear, 23 and 24 link options
}  // namespace

// Turns a point into a table row and column, both counted from 1. The first column and the title
// rows do not scroll, so they are found without the scroll offset.
void CDataTable::CellAt(Point pt, int32_t* row, int32_t* col) {
    LongPt p{};
    QDToFrame(pt, &p);
    const int32_t x = p.h - frame.left;
    *col = x < GetColumnWidth(1) ? 1 : calcColumn(p.h);
    // With cells 16 high, one title row and vpos 10, a point 40 below the top is visible row 40 /
    // 16 + 1 = 3, thus table row 13.
    const int32_t visRow = (p.v - frame.top) / cellHeight + 1;
    *row = visRow <= titleRows ? visRow : visRow + vpos();
}

// The order of the tests matters: a column edge wins over the cell beneath it, a click outside the
// table drops the selection, Shift extends it, a click inside it opens the editor, and any other
// click starts a new selection.
void CDataTable::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    (void)when;
    Activate();
    LongPt p{};
    QDToFrame(hitPt, &p);
    // The column is looked up one unit left of the click, so that a click exactly on an edge
    // counts for the column the edge closes. Up to one unit either side of it starts a resize.
    const int32_t edgeCol = calcColumn(p.h - 1);
    if (edgeCol >= 1 && edgeCol <= numCols && std::abs(p.h - calcCSpan(1, edgeCol)) <= 1 &&
        !(edgeCol == 1 && hpos() > 0)) {
        auto* task = new CDTDragTask;
        // The difference of the two spans is the column's present width, from which the drag
        // starts.
        task->IDTDragTask(kTaskColumnDrag, this, edgeCol, calcCSpan(1, edgeCol) - calcCSpan(1, edgeCol - 1));
        TrackMouse(task, &p, &frame);
        // The task is handed over after the tracking has ended; with no supervisor to take it, it
        // is disposed here.
        if (supervisor != nullptr) supervisor->Notify(task);
        else task->Dispose();
        return;
    }
    int32_t row, col;
    CellAt(hitPt, &row, &col);
    if (col < 1 || row < 0) return;
    if (col > numCols || row > numRows) {
        Deselect();
        return;
    }
    if (modifierKeys & kShiftKey) {
        shiftSelect(hitPt);
    } else if (row > titleRows && col > titleCols && InSelection(row, col)) {
        // editCell expects a visible row, so the offset that CellAt added is taken off again.
        editCell(row <= titleRows ? row : row - vpos(), col, false);
    } else {
        Deselect();
        auto* task = new CSelectTask;
        task->ISelectTask(kTaskSelect, this, cellWidth, cellHeight, numCols, numRows, titleCols, titleRows);
        TrackMouse(task, &p, &frame);
        if (supervisor != nullptr) supervisor->Notify(task);
        else task->Dispose();
    }
    // Comes after the selection has been changed, because the labels and commands of the menu
    // depend on it.
    if (modifierKeys & kControlKey) DoRightClick();
}

void CDataTable::AdjustCursor(Point where, RgnHandle) {
    LongPt p{};
    QDToFrame(where, &p);
    const int32_t col = calcColumn(p.h);
    const int32_t left = calcCSpan(1, col - 1), right = calcCSpan(1, col);
    // The margin of one unit on each side matches the edge test in DoClick, so the resize cursor
    // shows where a click would drag an edge.
    if (p.h > left + 1 && p.h < right - 1) {
        if (CursHandle cross = GetCursor(2)) SetCursor(*cross);   // the cross cursor
    } else if (CursHandle resize = GetCursor(269)) {
        SetCursor(*resize);
    }
}

void CDataTable::Deactivate() { CPanoramaPlus::Deactivate(); }

// Counts from 0 at the first cell below one title row and right of the first column. The title row
// and the first column give -1, and a point past the table's end gives -2.
void CDataTable::GetRowCol(Point pt, int32_t* row, int32_t* col) {
    LongPt p{};
    QDToFrame(pt, &p);
    const int32_t y = p.v - frame.top;
    int32_t r = y / cellHeight - 1;
    // The offset is added only below the title row, since the -1 of that row must stay as it is.
    // With the numbers used in CellAt, 40 / 16 - 1 + 10 gives 11, two less than its row 13.
    if (r >= 0) r += vpos();
    if (y > height) r = -2;
    const int32_t x = p.h - frame.left;
    int32_t c;
    if (x < GetColumnWidth(1)) c = -1;
    else {
        c = calcColumn(p.h) - 2;
        if (p.h > calcCSpan(1, numCols) || c > numCols - 2) c = -2;
    }
    *row = r;
    *col = c;
}

// Selection.

void CDataTable::setSelection(int32_t c1, int32_t c2, int32_t r1, int32_t r2, Boolean whole, Boolean scroll,
                              Boolean open) {
    // Four zeros mean no selection. Otherwise the two ends may come in either order, and min and
    // max below sort them.
    if (c1 == 0 && c2 == 0 && r1 == 0 && r2 == 0) {
        Deselect();
        return;
    }
    prevSelection[0] = selTop;
    prevSelection[1] = selBottom;
    prevSelection[2] = selLeft;
    prevSelection[3] = selRight;
    selLeft = std::min(c1, c2);
    selRight = std::max(c1, c2);
    selTop = std::min(r1, r2);
    selBottom = std::max(r1, r2);
    if (whole) {
        if (open) {
            // Set before editFirst so that the editor opens on the first data row rather than on
            // the row passed in.
            selTop = titleRows + 1;
            editFirst(scroll);
        }
        wholeColumns = true;
        // Whole columns run from the first data row to the last row whatever rows were passed:
        // with one title row and 50 rows, 2 to 50.
        selTop = titleRows + 1;
        selBottom = numRows;
    } else {
        wholeColumns = false;
        if (open) editFirst(scroll);
    }
    Refresh();
}

void CDataTable::editFirst(Boolean scroll) {
    // With no selection the bounds are 0, and no editor opens.
    if (selTop <= 0 || selLeft <= 0 || selTop > numRows || selLeft > numCols) return;
    // Column 1 is not edited from here. The editor goes to the first column in view beside it:
    // with hpos 3 that is column 5.
    const int32_t col = selLeft == 1 ? hpos() + 2 : selLeft;
    const int32_t row = std::max<int32_t>(selTop, titleRows + 1);
    editCell(row - vpos(), col, scroll);
}

void CDataTable::Deselect() {
    const Boolean had = HasSelection();
    prevSelection[0] = selTop;
    prevSelection[1] = selBottom;
    prevSelection[2] = selLeft;
    prevSelection[3] = selRight;
    // The old bounds are kept in locals, because the fields are zeroed before the cells are
    // refreshed and so no longer mark them as selected.
    const int32_t top = selTop, bottom = selBottom, left = selLeft, right = selRight;
    selTop = selBottom = selLeft = selRight = 0;
    wholeColumns = false;
    if (had) {
        int16_t hSpan, vSpan;
        GetFrameSpan(&hSpan, &vSpan);
        // Only the part of the old selection that can be in view is refreshed, which matters for
        // whole columns of a long table.
        const int32_t lastRow = std::min(bottom, vpos() + vSpan + 1);
        const int32_t lastCol = std::min(right, hpos() + hSpan + 2);
        for (int32_t r = std::max(top, vpos() + titleRows + 1); r <= lastRow; ++r)
            for (int32_t c = left; c <= lastCol; ++c) refreshCell(r, c);
    }
    // There are 60 ticks to a second, so the time is kept in seconds.
    deselectTime = TickCount() / 60;
}

void CDataTable::shiftSelect(Point pt) {
    int32_t row, col;
    CellAt(pt, &row, &col);
    if (!HasSelection()) {
        setSelection(col, col, row, row, false, false, false);
        return;
    }
    // A click above or below moves the nearer end, and one inside pulls in the bottom: rows 3 to 8
    // become 1 to 8 after a click in row 1, and 3 to 5 after one in row 5. Columns follow the same
    // rule with the right end.
    if (row < selTop && row > 0) selTop = row;
    else if (row > selBottom && row <= numRows) selBottom = row;
    else if (row >= selTop && row <= selBottom) selBottom = row;
    if (col < selLeft && col > 0) selLeft = col;
    else if (col > selRight && col <= numCols) selRight = col;
    else if (col >= selLeft && col <= selRight) selRight = col;
    Refresh();
}

// The cell editor.

void CDataTable::editCell(int32_t visRow, int32_t col, Boolean scroll) {
    // The row comes in as seen on screen and is turned into a table row; anything above the first
    // row becomes row 1.
    int32_t absRow = visRow + vpos();
    if (absRow <= 1) {
        visRow = 1;
        absRow = 1;
    }
    Prepare();
    // The cell is recorded before any scrolling, and from here on the table row in editRow is what
    // counts.
    editRow = absRow;
    editCol = col;
    isEditing = true;
    editing = true;
    BackColor(whiteColor);
    if (scroll) ScrollToEditBox();
    // Scrolling may have changed vpos, so the visible row is worked out anew; the old one could
    // point to another cell.
    visRow = editRow <= titleRows ? editRow : editRow - vpos();
    Str255 text{};
    double value = 0.0;
    if (tableKind == kTextGrid) {
        getTitle(editRow, editCol, text, false);
    } else {
        int16_t format = 0;
        value = getValue(visRow, editCol, editRow, false, &format);
    }
    Rect box{};
    FindItemBox(visRow, editCol, editRow, &box);
    // A cell in the title rows, or scrolled under the title columns, gets its value loaded but no
    // visible editor. With one title column and hpos 4, column 5 gives 5 - 4 = 1 and is hidden.
    editorHidden = editCol - hpos() <= titleCols || visRow <= titleRows;
    const int16_t w = static_cast<int16_t>(GetColumnWidth(editCol) - 1);
    const int16_t h = static_cast<int16_t>(cellHeight - 1);
    // One editor serves the whole table. It is built on first use and afterwards only resized,
    // moved and refilled.
    if (itsEditBox == nullptr) {
        itsEditBox = new CEditBox;
        itsEditBox->IEditBox(this, this, std::max<int16_t>(w, 1), h, 0, 0, tableKind == kTextGrid, false, true);
        itsEditBox->setLimit(tableKind == kTextGrid ? static_cast<int16_t>(elementSize) : kEditorLimit);
    }
    if (tableKind == kTextGrid) itsEditBox->setString(text);
    else itsEditBox->SetValue(value, 0);
    if (!editorHidden) {
        LongRect at{};
        QDToFrameR(&box, &at);
        // ChangeSize takes differences, not sizes: a column that needs 80 with an editor 60 wide
        // gives 20.
        const Rect delta{0, 0, static_cast<int16_t>(h - itsEditBox->height), static_cast<int16_t>(w - itsEditBox->width)};
        itsEditBox->ChangeSize(&delta, false);
        itsEditBox->Place(at.left, at.top, false);
        // Already the gopher when the editor moves on: asking again would make it accept.
        if (gGopher != itsEditBox) itsEditBox->BecomeGopher(true);
        itsEditBox->Activate();
        itsEditBox->Show();
        itsEditBox->Refresh();
    } else {
        // Hidden as well as deactivated, so that the box does not stay drawn over the cell it
        // edited before.
        itsEditBox->Deactivate();
        itsEditBox->Hide();
    }
    // An existing selection stays, so that Tab can go on through it; without one, the edited cell
    // becomes the selection.
    if (!HasSelection()) {
        selTop = selBottom = editRow;
        selLeft = selRight = editCol;
    }
}

// The cell box in frame coordinates: the selection task works out its highlight from these
// and hands it back to InvertCells.
void CDataTable::FindItemBox(int32_t visRow, int32_t col, Rect* box) {
    Rect qd{};
    FindItemBox(visRow, col, visRow <= titleRows ? visRow : visRow + vpos(), &qd);
    LongRect r{};
    QDToFrameR(&qd, &r);
    box->top = static_cast<int16_t>(r.top);
    box->left = static_cast<int16_t>(r.left);
    box->bottom = static_cast<int16_t>(r.bottom);
    box->right = static_cast<int16_t>(r.right);
}

// Inverting the same box twice restores the pixels, so one call draws a highlight and a second
// with the same box removes it.
void CDataTable::InvertCells(const Rect* r) {
    const LongRect f{r->top, r->left, r->bottom, r->right};
    Rect q{};
    FrameToQDR(&f, &q);
    InvertRect(&q);
}

CellSelection CDataTable::Selection() {
    CellSelection s;
    s.firstRow = selTop;
    s.lastRow = selBottom;
    s.firstColumn = selLeft;
    s.lastColumn = selRight;
    s.whole = wholeColumns;
    return s;
}

// Counterpart of Selection. It sets the bounds as given, without sorting or checking them, and
// neither redraws nor records the previous selection.
void CDataTable::PutSelection(const CellSelection& s) {
    selTop = s.firstRow;
    selBottom = s.lastRow;
    selLeft = s.firstColumn;
    selRight = s.lastColumn;
    wholeColumns = s.whole;
}

// Shorthand for callers that hold a table row; it works out the visible row that the longer form
// also needs and drops the format.
double CDataTable::getValue(int32_t absRow, int32_t col) {
    int16_t format = 0;
    return getValue(absRow <= titleRows ? absRow : absRow - vpos(), col, absRow, false, &format);
}

// Called before commands so that a value still being typed reaches its cell first. kEntryDone
// makes FinishAdapting stop there instead of moving on to another cell.
void CDataTable::AcceptEdit() {
    if (isEditing && itsEditBox != nullptr) itsEditBox->accept(kEntryDone, 0);
}

// Drops the editing state without accepting the entry; the editor box itself is left as it is.
void CDataTable::StopEditing() {
    isEditing = false;
    editing = false;
}

void CDataTable::Adapt(double value, Boolean how, int16_t key) {
    if (itsEditBox != nullptr) {
        itsEditBox->Hide();
        itsEditBox->Deactivate();
    }
    int16_t format = 0;
    const int32_t visRow = editRow <= titleRows ? editRow : editRow - vpos();
    // The old value must be read before setValue replaces it, since the task below carries both
    // the old and the new one.
    const double old = getValue(visRow, editCol, editRow, false, &format);
    setValue(value, editRow, editCol);
    // The task shows the change (or only redraws when the value stayed).
    auto* task = new CValueTask;
    task->IValueTask(kTaskValue, this, old, value, editRow, editCol);
    if (supervisor != nullptr) supervisor->Notify(task);
    else task->Dispose();
    FinishAdapting(how, key);
}

void CDataTable::FinishAdapting(uint8_t how, int16_t key) {
    BackColor(whiteColor);
    // The block is told of the change before the editor moves, so the next cell's value is read
    // afterwards.
    if (itsBlock != nullptr) itsBlock->CallMod(kDataTableSelectionCellAccept, false, true);
    isEditing = false;
    editing = false;
    if (how == kEntryDone || !tabMoves) {
        DTPostAdvise();
        return;
    }
    int32_t dRow = 0, dCol = 0;
    // A key of 0 moves right, just like the right arrow.
    if (key == 0 || key == kKeyRight) dCol = 1;
    else if (key == kKeyLeft) dCol = -1;
    else if (key == kKeyDown) dRow = 1;
    else if (key == kKeyUp) dRow = -1;
    // Within a selection of several cells Tab goes along each row and starts again at the top. For
    // rows 2 to 3 and columns 2 to 4, cell 2,4 leads to 3,2, and 3,4 leads back to 2,2. The
    // selection itself stays.
    if (how == kEntryTab && HasSelection() && (selTop != selBottom || selLeft != selRight)) {
        int32_t r = editRow, c = editCol + 1;
        if (c > selRight) {
            c = std::max<int32_t>(selLeft, titleCols + 1);
            ++r;
        }
        if (r > selBottom) r = selTop;
        editCell(r - vpos(), c, true);
        DTPostAdvise();
        return;
    }
    int32_t col = editCol + dCol, row = editRow + dRow;
    // Moving sideways wraps to the neighbouring row. With 5 columns, one of them a title column,
    // right from row 3, column 5 gives row 4, column 2, and left from row 3, column 2 gives row 2,
    // column 5.
    if (col > numCols) {
        col = titleCols + 1;
        ++row;
    } else if (col <= titleCols) {
        col = numCols;
        --row;
    }
    if (row > titleRows && row <= numRows) {
        editCol = col;
        // Deselect refreshes the old cells and zeroes the bounds, so the new cell has to be set
        // after it.
        Deselect();
        selTop = selBottom = row;
        selLeft = selRight = col;
        editCell(row - vpos(), col, true);
        Refresh();
        DTPostAdvise();
        return;
    }
    // The target row does not exist, as with the down arrow in the last row: the table beeps and
    // the editor opens again in the same row.
    SysBeep(1);
    editCol = col;
    Deselect();
    selTop = selBottom = editRow;
    selLeft = selRight = editCol;
    editCell(editRow - vpos(), editCol, true);
    Refresh();
}

// Commands and menus.

void CDataTable::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    // The order is fixed for commands that change cells: accept the typed value, post the undo
    // task, then make the change. With the task posted later, it would meet cells already changed.
    case kCmdCut: AcceptEdit(); NotifyTableTask(kTaskCut); CutCmd(); return;
    case kCmdCopy:
        AcceptEdit();
        CopyCmd();
        OfferLink();
        // A copy changes no cell, so no undo task is made and the supervisor is given null. The
        // editor then opens again on the selection.
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        editFirst(false);
        return;
    case kCmdPaste: AcceptEdit(); NotifyTableTask(kTaskPaste); PasteCmd(); return;
    case kCmdSelectAll:
        // Every row and column of the table, its first column included: a plot table's
        // times are data, and a copy leaves out row numbers by itself.
        AcceptEdit();
        if (numRows > titleRows && numCols > titleCols) setSelection(1, numCols, titleRows + 1, numRows, false, false, true);
        return;
    case kCmdClear: AcceptEdit(); NotifyTableTask(kTaskClear); ClearCmd(); return;
    // importData picks up the task posted just before it and hands it the bytes read, so nothing
    // may post another table task in between.
    case kCmdImport: AcceptEdit(); NotifyTableTask(kTaskImport); importData(); return;
    case kCmdExport:
        AcceptEdit();
        exportData();
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        editFirst(false);
        return;
    case kCmdPublisher: case kCmdSubscriber: case kCmdOptions:
        AcceptEdit();
        if (supervisor != nullptr) supervisor->NotifyClean(nullptr);
        return;
    case kCmdPasteLink:
        AcceptEdit();
        PasteHotLink();
        return;
    case kCmdRemoveLink:
        AcceptEdit();
        RemoveHotLink();
        return;
    case 8: case 9: AcceptEdit(); CPanoramaPlus::DoCommand(theCommand); return;
    case kCmdSave: case kCmdSaveAs: case kCmdRevert: case 2019: case 2027:
        // The model's own commands go to the document of the block's worksheet.
        if (itsBlock != nullptr && itsBlock->itsWorkSht != nullptr && itsBlock->itsWorkSht->modelDoc != nullptr) {
            // The cast is checked at run time; a document that is not a CBureaucrat leaves the
            // command to the base class below.
            if (auto* doc = dynamic_cast<CBureaucrat*>(reinterpret_cast<CObject*>(itsBlock->itsWorkSht->modelDoc))) {
                doc->DoCommand(theCommand);
                return;
            }
        }
        CPanoramaPlus::DoCommand(theCommand);
        return;
    case kCmdWindowFirst: case kCmdWindowSecond:
        if (itsBlock != nullptr && itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->OpenNotebook(theCommand, false);
        return;
    case kCmdNotebook:
        if (itsBlock != nullptr) itsBlock->OpenGetInfo();
        return;
    default: CPanoramaPlus::DoCommand(theCommand); return;
    }
}

void CDataTable::UpdateMenus() {
    // The base class goes first, so that the settings made here are the ones that last.
    CPanoramaPlus::UpdateMenus();
    if (gBartender == nullptr) return;
    if (HasSelection()) {
        for (int32_t cmd : {kCmdCut, kCmdCopy, kCmdClear, kCmdImport, kCmdExport}) gBartender->EnableCmd(cmd);
        if (gClipboard != nullptr && gClipboard->DataSize('TEXT') > 0) gBartender->EnableCmd(kCmdPaste);
    }
    // Both link commands start disabled, and at most one is enabled below, since Paste Link needs
    // link kind 0 and Remove Link needs kind 2.
    gBartender->DisableCmd(kCmdPasteLink);
    gBartender->DisableCmd(kCmdRemoveLink);
    // Block, link kind and selection are the conditions PasteHotLink itself checks, so the command
    // is not offered where it would only beep.
    if (linkKind == 0 && itsBlock != nullptr && HasSelection() && runtime::DDECheckForLink())
        gBartender->EnableCmd(kCmdPasteLink);
    if (linkKind == 2) gBartender->EnableCmd(kCmdRemoveLink);
    if (linkBorderKind != 0 && itsBlock != nullptr) {
        Str255 text;
        GetIndString(text, kTableMenuTexts, linkBorderKind == 1 ? 23 : 24);
        gBartender->SetCmdText(kCmdOptions, text);
        gBartender->EnableCmd(kCmdOptions);
    }
    if (numRows > titleRows && numCols > titleCols) gBartender->EnableCmd(kCmdSelectAll);
    else gBartender->DisableCmd(kCmdSelectAll);
    for (int32_t i = 0; i < 4; ++i) {
        Str255 text;
        GetIndString(text, kTableMenuTexts, static_cast<int16_t>(8 + i));
        // The four commands must be numbered in a row from kCmdCut, in the order of the texts. An
        // empty text leaves the menu item as it was.
        if (text[0] != 0) gBartender->SetCmdText(kCmdCut + i, text);
    }
    // Has to stay last, because it takes back the kCmdOptions that a link border may have enabled
    // above.
    if (gSimulation)
        for (int32_t cmd : {kCmdPublisher, kCmdSubscriber, kCmdOptions}) gBartender->DisableCmd(cmd);
}

void CDataTable::Dawdle(int32_t* maxSleep) {
    if (supervisor != nullptr) supervisor->Dawdle(maxSleep);
}

namespace {

// The mask has each bit but 0x0080, the one for disk events, so those stay in the queue when the
// others are flushed.
constexpr EventMask kTableAllButDiskEvents = 0xFF7F;

// The labels (an entry of list 144) follow the selection, the clipboard's text and the
// table's link: a table fed by another program offers Remove Link, one without a link
// Paste Link while the clipboard holds one.
int16_t DataTableContextLabels(bool selection, bool clipboardText, uint8_t linkKind, bool clipboardLink) {
    constexpr uint8_t kFed = 2;
    // Without text on the clipboard no paste is offered, so only the link kind and the selection
    // count. With text, an unlinked table and a link on the clipboard, the result is 31 with a
    // selection and 30 without.
    if (!clipboardText) return linkKind == kFed ? (selection ? 34 : 32) : (selection ? 28 : 26);
    if (linkKind == kFed) return selection ? 35 : 33;
    if (linkKind == 0 && clipboardLink) return selection ? 31 : 30;
    return selection ? 29 : 27;
}

}  // namespace

void CDataTable::DoRightClick() {
    Str255 labels;
    GetIndString(labels, kContextMenuList,
                 DataTableContextLabels(HasSelection(), ClipboardTextSize() > 0, linkKind, runtime::DDECheckForLink()));
    const int16_t item = TheShellForControls().RightClickPopup(labels);
    static constexpr int32_t kItemCommands[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSelectAll};
    constexpr int16_t kCloneToolItem = 10;
    // The item numbers are positions in the popup, so each label text must keep the same order.
    // Items go through DoCommand, which accepts the edit and posts the undo task as for the menu
    // bar; 6, 9 and a cancelled popup do nothing.
    if (item >= 1 && item <= 5) DoCommand(kItemCommands[item - 1]);
    else if (item == 7) DoCommand(kCmdPasteLink);
    else if (item == 8) DoCommand(kCmdRemoveLink);
    else if (item == kCloneToolItem) {
        TheShellForControls().ChooseLinkTool();
        Prepare();
    }
    // Drops clicks and keys queued while the popup was open, so that they do not act on the table
    // afterwards.
    FlushEvents(kTableAllButDiskEvents, 0);
}
