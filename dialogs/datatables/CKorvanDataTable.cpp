// dialogs/datatables/CKorvanDataTable.cpp
#include "dialogs/datatables/CKorvanDataTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "blockcall/Trampoline.h"
#include "framework/text/CEditBox.h"
#include "dialogs/datatables/CDTDragTask.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "model/blocks/TableBinding.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/dialogs/LinkSlots.h"
#include "runtime/arrays/TableLinks.h"
#include "shell/ErrorAlert.h"
#include "shell/PStringOps.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

// Grids of numbers or texts whose cells belong to a block: a TableBinding, built anew for each
// access, tells the block where they live. Row 1 holds titles and column 1 row numbers, so the
// data starts at row 2, column 2, and cell arithmetic takes 2 off both. A write passes Refused,
// marks the worksheet dirty, goes to the block and ends in AfterStore, which runs the item's
// action. Drawing asks getValue first; a text code sends it on to getTitle. Panes of an item find
// each other through the registration made at setup and dropped in Dispose.
DEFINE_CLASS_INFO(CKorvanDataTable, CDataTable)
DEFINE_CLASS_INFO(CStringDataTable, CKorvanDataTable)

namespace {
constexpr int32_t kTitleLimit = 14;
// Bounds what parseLabels collects; getTitle then shortens the result further through CutTitle.
constexpr int32_t kLabelLimit = 21;
constexpr unsigned char kKorvanDataTableEllipsis = 0xC9;
constexpr int16_t kNumericKind = 7, kTextKind = 13;

// The buffer holds the longest 32-bit number, a sign and ten digits, with its terminator.
void NumberText(int32_t n, Str255 text) {
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "%d", n);
    text[0] = static_cast<unsigned char>(len);
    std::memcpy(text + 1, buf, len);
}

// Keeps 14 characters and puts the ellipsis in place 15, so a title of 20 characters becomes 15
// bytes long. A title of exactly 15 loses its last character to the ellipsis.
void CutTitle(Str255 text) {
    if (text[0] > kTitleLimit) {
        text[0] = kTitleLimit + 1;
        text[kTitleLimit + 1] = kKorvanDataTableEllipsis;
    }
}

void Beep3() {
    for (int i = 0; i < 3; ++i) SysBeep(1);
}
}  // namespace

void CKorvanDataTable::IKorvanDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block,
                                        ConstStr255Param labelText, int32_t columns, int32_t rows, Boolean printFlag,
                                        ConstStr255Param name) {
    labels[0] = 0;
    IDataTable(anEnclosure, aSupervisor, block, 1, 1, rows, columns, 76, 12, 1, 1, printFlag);
    SetLabels(labelText);
    numberFormat = 0;
    dataOffset = 0;
    numberColWidth = 33;
    tableKind = kNumericGrid;
    titleJust = 1;
    tabNumber = 0;
    // The name is cut to 31 characters, the length the name comparisons below use. It must be in
    // place before the saved bindings, links and widths are looked up, since all of them are found
    // by it.
    const uint8_t n = std::min<uint8_t>(name[0], 31);
    itemName[0] = n;
    std::memcpy(itemName + 1, name + 1, n);
    if (block != nullptr) {
        BindSavedArray();
        TakeSavedLink();
    }
    // Widths the block kept for the item from an earlier pane.
    widthEntry = block != nullptr ? block->ColumnWidthRecord(itemName) : 0;
    RegisterBlockTable(this);
}

void CKorvanDataTable::BindSavedArray() {
    // Block code may have bound the item while no pane showed it; the block's list keeps
    // that binding, and the last entry of the name counts.
    for (const runtime::TableLink& link : runtime::ReadTableLinks(itsBlock))
        if (link.linked != 0 && myCompare(link.name, itemName, 31, false))
            SetArray(link.array, link.rows, link.columns, link.elementSize, link.global != 0);
}

// The first active slot that fits wins, unlike the array bindings, where a later entry replaces an
// earlier one.
void CKorvanDataTable::TakeSavedLink() {
    // The block number in a slot counts from 1 when its flag says so, else from 0.
    const int32_t number = itsBlock->globalIndex + 1;
    for (const runtime::LinkSlot& slot : runtime::ReadLinkSlots(itsBlock)) {
        if (slot.active == 0 || !myCompare(slot.itemName, itemName, 31, false)) continue;
        // For a block with globalIndex 4, a slot that counts from 1 must hold 5 and one that
        // counts from 0 must hold 4.
        if (slot.block != (slot.oneBased != 0 ? number : number - 1)) continue;
        linkKind = static_cast<uint8_t>(slot.kind);
        linkBlockBase = slot.oneBased != 0;
        linkRange[0] = slot.firstRow;
        linkRange[1] = slot.lastRow;
        linkRange[2] = slot.firstColumn;
        linkRange[3] = slot.lastColumn;
        linkBorderKind = static_cast<int16_t>(slot.kind);
        return;
    }
}

// The table leaves the register before the base class disposes of it, so that no lookup by item
// can reach a pane that is gone.
void CKorvanDataTable::Dispose() {
    ForgetBlockTable(this);
    CDataTable::Dispose();
}

// Stores the labels with a closing zero that is counted in the length: "A;B" is kept as 4 bytes,
// an empty text as 1. A text that ends in a zero gets no second one, so what GetLabels returns can
// be set again unchanged.
void CKorvanDataTable::SetLabels(ConstStr255Param text) {
    int32_t n = text[0];
    std::memcpy(labels + 1, text + 1, n);
    // A long text is cut to 253 characters to leave room for a closing semicolon at 254 and the
    // zero at 255, the last byte of a Str255.
    if (n >= 254) {
        n = 253;
        labels[++n] = ';';
    }
    if (n == 0 || labels[n] != 0) labels[++n] = 0;
    labels[0] = static_cast<unsigned char>(n);
}

void CKorvanDataTable::GetLabels(Str255 text) { std::memcpy(text, labels, labels[0] + 1u); }

// Column 2 takes the first label. With "A;B;C", column 3 wants index 1: the first loop stops
// behind the first semicolon and the second collects "B". A zero or a line end closes the whole
// list.
void CKorvanDataTable::parseLabels(int32_t col, Str255 title) {
    int32_t want = col - 2, index = 0, i = 1;
    title[0] = 0;
    const int32_t end = labels[0];
    while (i <= end && index < want) {
        const unsigned char c = labels[i++];
        if (c == 0 || c == '\r' || c == '\n') break;
        if (c == ';') ++index;
    }
    if (index == want) {
        while (i <= end) {
            const unsigned char c = labels[i++];
            if (c == ';' || c == '\r' || c == '\n' || c == 0) break;
            if (title[0] < kLabelLimit) title[++title[0]] = c;
        }
    }
    // An empty or absent label falls back to the column's number counted from 0, so "A;;C" titles
    // column 3 with "1".
    if (title[0] == 0) NumberText(col - 2, title);
}

// The sizes passed in count data cells only; numRows and numCols include the title row and the
// row-number column.
void CKorvanDataTable::SetSize(int32_t rows, int32_t columns) {
    numRows = rows + 1;
    numCols = columns + 1;
    refreshBounds();
}

TableBinding CKorvanDataTable::Binding() {
    TableBinding b{};
    b.kind = tableKind == kTextGrid ? kTextTable : kNumericTable;
    b.top = selTop;
    b.bottom = selBottom;
    b.left = selLeft;
    b.right = selRight;
    b.valueOffset = dataOffset;
    b.rows = numRows;
    b.columns = numCols;
    b.arrayNumber = arrayNumber;
    // Numbers take 8 bytes whatever elementSize says; texts take elementSize, or 16 when none is
    // set.
    b.cellSize = tableKind == kTextGrid ? (elementSize > 0 ? elementSize : 16) : 8;
    b.globalArray = globalArray;
    return b;
}

double CKorvanDataTable::getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) {
    *format = numberFormat;
    // The code is a NaN that DrawItem recognizes; it then fetches the text through getTitle
    // instead of formatting a number.
    if (drawing && visRow == 1) return CellCode(kCellText);
    if (visRow > numRows) return CellCode(kCellBlank);
    // While drawing, the row-number column stands just right of the columns scrolled away, at
    // hpos() + 1; for other callers it is column 1.
    if ((drawing && col == hpos() + 1) || (!drawing && col == 1)) {
        *format = 2;
        // The first data row, absRow 2, shows rowStart itself; with rowStart 1, absRow 5 shows 4.
        // getTitle uses the same formula.
        return static_cast<double>(absRow - 2 + rowStart);
    }
    if (tableKind == kTextGrid) {
        *format = 2;
        return CellCode(kCellText);
    }
    if (itsBlock == nullptr || absRow > numRows) return CellCode(kCellBlank);
    return itsBlock->getValue(absRow, col, Binding());
}

void CKorvanDataTable::getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) {
    text[0] = 0;
    const Boolean corner = drawing ? col == hpos() + 1 : col == 1;
    if (absRow == 1) {
        if (corner) std::memcpy(text, cornerLabel, cornerLabel[0] + 1u);
        else parseLabels(col, text);
        CutTitle(text);
    } else if (corner) {
        NumberText(absRow - 2 + rowStart, text);
    }
}

// Coordinates are absolute, not scrolled. A write that passes has row and column of at least 2, so
// the cell index the callers compute is not negative.
Boolean CKorvanDataTable::Refused(int32_t absRow, int32_t col) {
    if (absRow <= 1 || col <= 1 || absRow > numRows || col > numCols) {
        Beep3();
        return true;
    }
    return false;
}

void CKorvanDataTable::AfterStore(int16_t kind, int32_t absRow, int32_t col) {
    CBlock* b = itsBlock;
    b->MakeDirtyNow();
    // The item action runs as block code would after a store: the block's context is the
    // current one and this pane does not show the value again.
    SavedBlockCall saved;
    void* savedPane = gActiveClonePane;
    myEveryRa4 = arena::AddressOf(b->BlockContext());
    gActiveClonePane = enclosure;
    Ptr cell = nullptr;
    if (!globalArray && arrayNumber == 0) {
        const int32_t size = kind == kTextKind ? 16 : 8;
        // Cells lie row by row. With numCols 4, so three data columns, row 3, column 4 is index 5,
        // which for numbers is 40 bytes past dataOffset. Cells in arrays leave the pointer null.
        if (Handle h = b->DataHandle(0)) cell = *h + dataOffset + size * ((absRow - 2) * (numCols - 1) + (col - 2));
    }
    // The item's number is in the view id of the scroll pane that holds the table.
    const int32_t id = enclosure != nullptr ? enclosure->viewID : viewID;
    CallMstaAction(id & 0x3FF, kind, cell);
    gActiveClonePane = savedPane;
    if (linkKind == 1) DTPostAdvise();
}

void CKorvanDataTable::setValue(double value, int32_t absRow, int32_t col) {
    if (Refused(absRow, col)) return;
    if (itsBlock == nullptr) return;
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    if (!globalArray && arrayNumber != 0) {
        // A write to a cell beyond the dynamic array is dropped.
        Handle h = itsBlock->DataHandle(arrayNumber);
        // The cell must fit whole: index 5 starts at byte 40, so the array needs at least 48
        // bytes. The size is read from the handle at each write.
        const int64_t at = 8LL * ((absRow - 2) * (numCols - 1) + (col - 2));
        if (h == nullptr || at + 8 > GetHandleSize(h)) return;
    }
    itsBlock->setValue(value, absRow, col, Binding());
    AfterStore(kNumericKind, absRow, col);
}

void CKorvanDataTable::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    // Return (13) and Enter (3) do not reach the base table here; they close its activity and
    // become a command to the supervisor.
    if (theChar == 13 || theChar == 3) {
        Deactivate();
        if (CBureaucrat* doc = supervisor) {
            doc->DoCommand(100);   // OK of the block dialog
        }
        return;
    }
    if (itsBlock != nullptr && itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    CDataTable::DoKeyDown(theChar, keyCode, macEvent);
}

Boolean CKorvanDataTable::BecomeGopher(Boolean becoming) {
    // The selection survives when the gopher goes to the table's own edit box, since the edit is
    // still part of this table.
    if (!becoming && gGopher != itsEditBox) Deselect();
    CDataTable::BecomeGopher(becoming);
    return true;
}

void CKorvanDataTable::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!enabled) return;
    // The base class handles the click first, so the block's code called below finds the new
    // selection in place.
    CDataTable::DoClick(hitPt, modifierKeys, when);
    if (itsBlock == nullptr) return;
    const Boolean savedScroll = gAutoScrollToBlock;
    // Automatic scrolling to the block is held off for the call only; the earlier setting returns
    // afterwards.
    gAutoScrollToBlock = false;
    itsBlock->CallMod(itemMessage, false, true);
    gAutoScrollToBlock = savedScroll;
    if (gSimulation) {
        gSimPauseAtMCOD = true;
        itsBlock->MakeDirtyNow();
    }
}

void CKorvanDataTable::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    // Another pane became the gopher: a table that is not the gopher shows no selection.
    if (reason == 2 && gGopher != this && gGopher != itsEditBox) Deselect();
    CDataTable::ProviderChanged(provider, reason, info);
}

void CKorvanDataTable::RefreshClones() {
    if (itsBlock == nullptr) return;
    ForEachOtherPaneOfItem(this, [](CKorvanDataTable* other) { other->Refresh(); });
}

// Text tables.

void CStringDataTable::IStringDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block,
                                        ConstStr255Param labelText, int32_t columns, int32_t rows, Boolean printFlag,
                                        ConstStr255Param name) {
    // Set before the shared setup, because that setup may bind a saved array with an element size
    // of its own, which must stay.
    elementSize = 16;
    IKorvanDataTable(anEnclosure, aSupervisor, block, labelText, columns, rows, printFlag, name);
    // Must follow the shared setup, which sets the numeric kind.
    tableKind = kTextGrid;
    numberJust = 0;
}

void CStringDataTable::getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) {
    text[0] = 0;
    const Boolean rowNumbers = drawing ? col == hpos() + 1 : col == 1;
    if (absRow == 1 || rowNumbers) {
        CKorvanDataTable::getTitle(absRow, col, text, drawing);
        return;
    }
    if (absRow > numRows || itsBlock == nullptr) return;
    const int32_t index = (absRow - 2) * (numCols - 1) + (col - 2);
    // With 4 rows and 4 columns there are 9 data cells, indexes 0 to 8. Rows past the end have
    // already returned, so a column too far in the last row, such as row 4, column 5 with index 9,
    // ends here.
    if (index < 0 || index >= (numRows - 1) * (numCols - 1)) {
        error(0, reinterpret_cast<ConstStr255Param>("\x21internal error while getting title"), false);
        return;
    }
    itsBlock->getString(absRow, col, text, Binding());
    // Only drawing shortens the text; other callers, such as newLabel when it keeps the old text,
    // get it whole.
    if (drawing) {
        const int32_t room = GetColumnWidth(col);
        int32_t sum = 0;
        for (int32_t i = 1; i <= text[0]; ++i) {
            sum += CharWidth(text[i]);
            if (sum > room) {
                // The ellipsis replaces the character before the one that overflowed: if the sixth
                // is too wide, four characters and the ellipsis remain. If even the first does not
                // fit, the ellipsis stands alone.
                text[i > 1 ? i - 1 : 1] = kKorvanDataTableEllipsis;
                text[0] = static_cast<unsigned char>(i > 1 ? i - 1 : 1);
                break;
            }
        }
    }
}

void CStringDataTable::setString(int32_t absRow, int32_t col, ConstStr255Param text) {
    if (Refused(absRow, col)) return;
    if (itsBlock == nullptr) return;
    if (itsBlock->itsWorkSht != nullptr) itsBlock->itsWorkSht->SetDirty();
    const int32_t index = (absRow - 2) * (numCols - 1) + (col - 2);
    if (index < 0 || index >= (numRows - 1) * (numCols - 1)) {
        error(0, reinterpret_cast<ConstStr255Param>("\x22internal error while setting string"), false);
        return;
    }
    Str255 copy;
    std::memcpy(copy, text, text[0] + 1u);
    // One byte of each element is the length byte, so a 16-byte cell takes 15 characters and the
    // rest is cut.
    const int32_t limit = (elementSize > 0 ? elementSize : 16) - 1;
    if (copy[0] > limit) copy[0] = static_cast<unsigned char>(limit);
    itsBlock->setString(absRow, col, copy, Binding());
    AfterStore(kTextKind, absRow, col);
}

// Clearing is an ordinary write of an empty text, so it can be refused and runs the item action
// like typed text.
void CStringDataTable::clearCell(int32_t absRow, int32_t col) {
    const unsigned char empty[1] = {0};
    setString(absRow, col, empty);
}

void CStringDataTable::newLabel(ConstStr255Param text, Boolean how, int16_t key) {
    if (itsEditBox != nullptr) {
        itsEditBox->Hide();
        itsEditBox->Deactivate();
    }
    Str255 old{};
    // The old text must be read before setString overwrites it; the task needs both.
    getTitle(editRow, editCol, old, false);
    setString(editRow, editCol, text);
    auto* task = new CDTCellTask;
    task->IDTCellText(this, old, text, editRow, editCol);
    // The supervisor receives the finished task; without one, nobody would take it, so it is
    // disposed here.
    if (supervisor != nullptr) supervisor->Notify(task);
    else task->Dispose();
    refreshCell(editRow, editCol);
    FinishAdapting(how, key);
}
