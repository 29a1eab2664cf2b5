// dialogs/datatables/CDebugArrayPane.cpp
#include "dialogs/datatables/CDebugArrayPane.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "devtools/debugger/CDebugArrayDoc.h"
#include "devtools/debugger/CDebugSourceDoc.h"
#include "blockcall/NumberFormat.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPanorama.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/DebuggerFrames.h"
#include "toolbox/dialogs/Dialogs.h"
#include "shell/Preferences.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows the elements of a debugged array as a table by overriding the cell access of CDataTable.
// UpdateDisplay reads the array's shape and sizes the grid, with one extra row and column for the
// titles. Drawing then asks getValue for each number; for titles and strings it gets the text code
// instead, and the characters come from getTitle. Both methods find an element through CellPlace,
// which maps table cells, starting at 2, to array indexes, starting at 0. TablePanes is how the
// debugger creates and updates these panes.
DEFINE_CLASS_INFO(CDebugArrayPane, CDataTable)

namespace {

constexpr int16_t kCellWidth = 76, kCellHeight = 12, kRowNumberWidth = 33;
// The ellipsis of the Mac Roman character set: one byte, so it can replace a single character in
// place.
constexpr unsigned char kEllipsis = 0xC9;
constexpr int16_t kElementAlert = 135;
constexpr int32_t kElementDigits = 16;
constexpr int32_t kGopherChanged = 2;

// Appends only what still fits in 255 characters: with 250 already there, a string of 10 adds its
// first 5.
void ArrayPaneAppendP(Str255 to, ConstStr255Param s) {
    const size_t n = std::min<size_t>(s[0], 255u - to[0]);
    std::memcpy(to + 1 + to[0], s + 1, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
void ArrayPaneAppendC(Str255 to, const char* s) {
    const size_t n = std::min<size_t>(std::strlen(s), 255u - to[0]);
    std::memcpy(to + 1 + to[0], s, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}
// Copies the length byte and the characters after it, at most 256 bytes, which a Str255 holds.
void ArrayPaneCopyName(const uint8_t* from, Str255 to) { std::memcpy(to, from, from[0] + 1u); }

// The longest result, "-2147483648", has 11 characters, so the 16-byte buffer cannot cut it and
// len is the true length.
void Number(Str255 text, int32_t n) {
    char s[16];
    const int len = std::snprintf(s, sizeof s, "%d", n);
    text[0] = static_cast<unsigned char>(len);
    std::memcpy(text + 1, s, static_cast<size_t>(len));
}

class TablePanes : public ArrayViewerPanes {
public:
    CPane* NewArrayPane(CScrollPane* scroll, CDebugArrayDoc* viewer) override {
        auto* pane = new CDebugArrayPane;
        pane->IDebugArrayPane(scroll, viewer);
        return pane;
    }
    // The class is tested before the cast, so a null pane or one of another class is ignored.
    void UpdateArrayPane(CPane* pane) override {
        if (pane != nullptr && member(pane, CDebugArrayPane)) static_cast<CDebugArrayPane*>(pane)->UpdateDisplay();
    }
};
// Handed over by reference at installation, so it has to live as long as the program.
TablePanes sPanes;

}  // namespace

void InstallArrayViewerPanes() { SetArrayViewerPanes(sPanes); }

// The table gets a null block, since its cells come from the viewer's record. The array counts
// start at zero and stay so until UpdateDisplay asks for the shape.
void CDebugArrayPane::IDebugArrayPane(CScrollPane* scroll, CDebugArrayDoc* viewer) {
    itsViewer = viewer;
    arrayRows = arrayColumns = 0;
    numberFormat = 0;
    // Commands from the table travel up the debugger window's chain.
    IDataTable(scroll, viewer->itsDebugger != nullptr ? static_cast<CBureaucrat*>(viewer->itsDebugger) : viewer,
               nullptr, 1, 1, 0, 0, kCellWidth, kCellHeight, 1, 1, true);
    numberColWidth = kRowNumberWidth;
    FitToEnclosure(true, true);
    wantsClicks = true;
    scroll->InstallPanorama(this);
}

// Close closes this viewer. Up the debugger window's chain it would close that window, and
// the stopped code would run on.
void CDebugArrayPane::DoCommand(int32_t theCommand) {
    if (theCommand == cmdClose && itsViewer != nullptr) {
        itsViewer->DoCommand(theCommand);
        return;
    }
    CDataTable::DoCommand(theCommand);
}

void CDebugArrayPane::UpdateDisplay() {
    const ArrayShape shape = ArrayShapeOf(itsViewer->itsBlock, itsViewer->Record(), itsViewer->Frame());
    arrayRows = shape.rows;
    arrayColumns = shape.columns;
    SetSize(arrayRows, arrayColumns);
    Refresh();
}

// An array of 5 by 3 becomes a table of 6 rows and 4 columns. The bounds are refreshed after
// SetArray because they follow from the new counts.
void CDebugArrayPane::SetSize(int32_t rows, int32_t columns) {
    SetArray(0, rows + 1, columns + 1, 8, false);
    refreshBounds();
}

// Column 2 is the first with elements, so it is labelled 0.
void CDebugArrayPane::parseLabels(int32_t col, Str255 text) { Number(text, col - 2); }

const uint8_t* CDebugArrayPane::CellPlace(int32_t absRow, int32_t col) {
    // The cell is turned into a running element number and split again by the array's own column
    // count. With arrayColumns 3 and numCols 4, cell (4, 3) gives 2 * 3 + 1 = 7, which is row 2,
    // column 1 of the array. An array with no columns divides by 1 instead of 0.
    const int32_t index = (absRow - 2) * (numCols - 1) + (col - 2);
    const int32_t columns = arrayColumns > 0 ? arrayColumns : 1;
    return ElementPlace(itsViewer->itsBlock, itsViewer->Record(), itsViewer->Frame(), index / columns, index % columns);
}

double CDebugArrayPane::getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) {
    if (drawing && visRow == 1) return CellCode(kCellText);
    if (visRow > numRows) return CellCode(kCellBlank);
    // While drawing, the row numbers are frozen at the left edge, so their column is the first
    // visible one, hpos() + 1. Outside drawing it is plain column 1. getTitle makes the same
    // distinction.
    if ((drawing && col == hpos() + 1) || (!drawing && col == 1)) {
        *format = 2;
        return static_cast<double>(absRow - 2);
    }
    const uint8_t type = itsViewer->Record()[varloc::kType];
    if (type != varloc::kLong && type != varloc::kReal) {
        *format = 2;
        // Types other than long and real are not converted here; the text code sends the caller to
        // getTitle.
        return CellCode(kCellText);
    }
    *format = numberFormat;
    const uint8_t* place = absRow >= 2 && col >= 2 ? CellPlace(absRow, col) : nullptr;
    if (place == nullptr) return CellCode(kCellBlank);
    if (type == varloc::kReal) {
        double v;
        std::memcpy(&v, place, 8);   // as bits: a NoValue stays one
        return v;
    }
    int32_t v;
    // Copied as bytes because the place is a plain byte pointer with no promise of alignment.
    // Every 32-bit integer fits a double exactly.
    std::memcpy(&v, place, 4);
    return v;
}

void CDebugArrayPane::getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) {
    text[0] = 0;
    const bool corner = drawing ? col == hpos() + 1 : col == 1;
    if (absRow == 1 || (drawing && absRow == vpos() + 1 && absRow == 1)) {
        if (!corner) parseLabels(col, text);
        return;
    }
    if (corner) {
        Number(text, absRow - 2);
        return;
    }
    if (absRow > numRows || absRow < 2 || col < 2) return;
    const uint8_t type = itsViewer->Record()[varloc::kType];
    if (type != varloc::kText255 && type != varloc::kText15 && type != varloc::kText31) return;
    const uint8_t* place = CellPlace(absRow, col);
    if (place == nullptr) return;
    const int32_t capacity = ElementSize(type);
    // The length byte uses one byte of the element, so the text can have at most capacity - 1
    // characters. The limit matters when the stopped code has not yet set the variable and its
    // length byte holds a stray value.
    text[0] = static_cast<unsigned char>(std::min<int32_t>(place[0], capacity - 1));
    std::memcpy(text + 1, place + 1, text[0]);
    if (!drawing) return;
    // Cut to the column with an ellipsis in place of the last character that fits,
    // measured in the font and the room the cell draws it in.
    SetCellFont(false);
    const int16_t columnWidth = TextRoom(col);
    int32_t sum = 0;
    for (int i = 1; i <= text[0]; ++i) {
        sum += CharWidth(static_cast<int16_t>(text[i]));
        if (sum > columnWidth) {
            // With room for 50 pixels, characters of 6 and an ellipsis of 9, the sum passes 50 at
            // character 9, so the cut starts at 8. Seven characters and the ellipsis need 51, so
            // it moves to 7, where 36 + 9 = 45 fits.
            int at = i > 1 ? i - 1 : 1;
            // An ellipsis wider than the character it stands for moves back until it fits.
            while (at > 1 && TextWidth(text + 1, 0, int16_t(at - 1)) + CharWidth(kEllipsis) > columnWidth) --at;
            text[at] = kEllipsis;
            text[0] = static_cast<unsigned char>(at);
            return;
        }
    }
}

// An edit ends at once: nothing in the viewer changes the stopped code. One element
// clicked alone is shown in full, as the narrow cell cannot.
void CDebugArrayPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // The inherited click runs first because it sets the selection tested below. Rows and columns
    // below 2 are titles and open no alert.
    CDataTable::DoClick(hitPt, modifierKeys, when);
    if (isEditing) AcceptEdit();
    if (selTop >= 2 && selTop == selBottom && selLeft >= 2 && selLeft == selRight) ShowElement(selTop, selLeft);
}

void CDebugArrayPane::ShowElement(int32_t absRow, int32_t col) {
    const uint8_t* record = itsViewer->Record();
    Str255 label;
    ArrayPaneCopyName(record + varloc::kName, label);
    auto index = [&](int32_t n) {
        Str255 number;
        Number(number, n);
        ArrayPaneAppendC(label, "[");
        ArrayPaneAppendP(label, number);
        ArrayPaneAppendC(label, "]");
    };
    index(absRow - 2);
    // Only arrays of more than one dimension get a second index: cell (4, 3) of a variable x reads
    // x[2][1], while a one-dimensional x shows x[2].
    if (record[varloc::kDimensions] > 1) index(col - 2);
    Str255 value;
    const uint8_t type = record[varloc::kType];
    if (type == varloc::kLong || type == varloc::kReal) {
        int16_t format = 0;
        // Passing false for drawing makes column 1 the row-number column whatever the scroll
        // position, and lets getTitle below return the string without the ellipsis.
        RealToStr(value, getValue(absRow, col, absRow, false, &format), kElementDigits);
    } else {
        getTitle(absRow, col, value, false);
    }
    InitCursor();
    const unsigned char empty[1] = {0};
    ParamText(label, value, empty, empty);
    PositionDialog('ALRT', kElementAlert);
    Alert(kElementAlert, nullptr);
}

void CDebugArrayPane::ProviderChanged(CCollaborator* provider, int32_t reason, void* info) {
    // Another pane became the gopher: the table shows no selection.
    if (reason == kGopherChanged && gGopher != this) Deselect();
    CDataTable::ProviderChanged(provider, reason, info);
}

// No key edits a cell: keys only scroll the table.
void CDebugArrayPane::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    CPanorama::DoKeyDown(theChar, keyCode, macEvent);
}

// The inherited font is set first and stays wherever a preference is missing or not positive.
// getTitle measures text after calling this, so its cut matches the drawn font.
void CDebugArrayPane::SetCellFont(Boolean inBold) {
    CDataTable::SetCellFont(inBold);
    if (prefs == nullptr) return;
    if (const int16_t font = PrefsInt16(prefsfield::kTextFont); font > 0) TextFont(font);
    if (const int16_t size = PrefsInt16(prefsfield::kTextSize); size > 0) TextSize(size);
}

// The inherited answer is dropped: the pane agrees both to take and to give up the keyboard.
Boolean CDebugArrayPane::BecomeGopher(Boolean becoming) {
    CDataTable::BecomeGopher(becoming);
    return true;
}
