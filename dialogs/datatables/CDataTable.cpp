// dialogs/datatables/CDataTable.cpp
// The grid's making, its column geometry and its scrolling by whole rows and columns.
#include "dialogs/datatables/CDataTable.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "framework/controls/CScrollPane.h"
#include "framework/core/Failure.h"
#include "framework/text/CEditBox.h"
#include "model/blocks/CBlock.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/stdfile/StandardFile.h"

// Lays out a grid of cells and scrolls it by whole rows and columns, keeping the title rows and
// the row-number column in place. Rows and columns count from 1 and include the titles, while the
// scroll position counts the cells passed. A sideways scroll moves the frame by the width of the
// columns passed; a vertical one changes just the row position, so rows are placed from the view's
// top. Widths come from the owning block or from fixed fields, and calcCSpan, calcColumn and
// FindItemBox turn them into pixels.
DEFINE_CLASS_INFO(CDataTable, CPanoramaPlus)

double CellCode(int32_t code) {
    // Packs a code into the low 16 bits of a NaN: 5 gives 0xFFFF000000000005. A NaN is unequal
    // even to itself, so such a cell must be told by its bits, not with ==. Higher bits of the
    // code are lost.
    return std::bit_cast<double>(0xFFFF000000000000ull | static_cast<uint16_t>(code));
}

namespace {
DataTableQuestions sDefaultQuestions;
DataTableQuestions* sQuestions = &sDefaultQuestions;

// The width of a digit in the bold face of the row numbers, measured once with a port.
int16_t RowNumberDigitWidth() {
    constexpr int16_t kUnmeasured = 7;
    static int16_t measured = 0;
    if (measured != 0) return measured;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (port == nullptr) return kUnmeasured;
    const int16_t font = port->txFont, size = port->txSize;
    const Style face = port->txFace;
    TextFont(applFont);
    TextSize(9);
    TextFace(Style(bold));
    measured = std::max<int16_t>(1, CharWidth('8'));
    // The port belongs to whoever is drawing, so its font, size and face are put back.
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return measured;
}

int16_t DigitsOf(int64_t n) {
    // A minus sign takes a place too: -12 counts as 3.
    int16_t d = n < 0 ? 2 : 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10) ++d;
    return d;
}

std::string ReplyPath(const StandardFileReply& reply) {
    // A cancelled dialog and a path that can't be made both give an empty string.
    if (!reply.sfGood) return {};
    std::string path;
    if (FSSpecToPath(&reply.sfFile, &path) != noErr) return {};
    return path;
}
}  // namespace

std::string DataTableQuestions::ChooseImportFile() {
    StandardFileReply reply{};
    StandardGetFile(nullptr, -1, nullptr, &reply);
    return ReplyPath(reply);
}

std::string DataTableQuestions::ChooseExportFile() {
    StandardFileReply reply{};
    StandardPutFile(reinterpret_cast<ConstStr255Param>("\x0E" "Export table as"), reinterpret_cast<ConstStr255Param>("\x00"),
                    &reply);
    return ReplyPath(reply);
}

DataTableQuestions& TheDataTableQuestions() { return *sQuestions; }
// Just the address is kept, so the object must live until another is set or the default returns.
void SetDataTableQuestions(DataTableQuestions& questions) { sQuestions = &questions; }
void ResetDataTableQuestions() { sQuestions = &sDefaultQuestions; }

void CDataTable::IDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block, int16_t hLoc, int16_t vLoc,
                            int32_t rows, int32_t columns, int16_t aCellWidth, int16_t aCellHeight, int16_t nTitleRows,
                            int16_t nTitleCols, Boolean printFlag) {
    titleRows = nTitleRows;
    titleCols = nTitleCols;
    // With 10 rows and 1 title row numRows is 11, and the first data row is row 2.
    numRows = rows + titleRows;
    numCols = columns + titleCols;
    int16_t w = 100, h = 100;
    if (anEnclosure != nullptr) {
        LongRect interior{};
        anEnclosure->GetInterior(&interior);
        // An empty interior still gives a size of 1; without an enclosure it is 100 by 100.
        w = static_cast<int16_t>(std::max<int32_t>(1, interior.right - interior.left));
        h = static_cast<int16_t>(std::max<int32_t>(1, interior.bottom - interior.top));
    }
    IPanoramaPlus(anEnclosure, aSupervisor, w, h, hLoc, vLoc, sizELASTIC, sizELASTIC);
    SetScales(aCellWidth, aCellHeight);
    itsBlock = block;
    ownerBlock = block;
    cellWidth = aCellWidth;
    cellHeight = aCellHeight;
    numberColWidth = aCellWidth;
    selTop = selBottom = selLeft = selRight = 0;
    std::fill(std::begin(prevSelection), std::end(prevSelection), 0);
    delimiter = 4;
    numberJust = -1;
    titleJust = 0;
    hPage = 1;
    editorHidden = true;
    tabMoves = true;
    printInPlace = printFlag;
    enabled = true;
    // Needs numRows and numCols, set above.
    refreshBounds();
}

void CDataTable::Dispose() {
    // The cell editor is a subview and goes with the pane; a pending edit is dropped, and
    // the editor, losing the gopher on its way out, has nothing left to accept.
    isEditing = false;
    if (itsEditBox != nullptr) itsEditBox->accepted = true;
    itsEditBox = nullptr;
    CPanoramaPlus::Dispose();
}

// Geometry.

int16_t CDataTable::GetColumnWidth(int32_t col) {
    // The width 0 outside the table also ends the walk in calcColumn.
    if (col < 1 || col > numCols) return 0;
    const int16_t w = itsBlock != nullptr && widthEntry > 0 ? itsBlock->GetDTColumnWidth(this, 0, static_cast<int16_t>(col))
                      : col == 1                            ? numberColWidth
                                                            : cellWidth;
    // The row-number column widens to show every digit of the last row's number.
    if (col == 1 && (tableKind == kNumericGrid || tableKind == kTextGrid)) return std::max(w, RowNumbersWidth());
    return w;
}

int16_t CDataTable::RowNumbersWidth() {
    constexpr int16_t kRowNumberMargin = 4;   // the text stays a pixel inside its box, each side
    const int64_t first = rowStart, last = int64_t{numRows} - titleRows - 1 + rowStart;
    // Both ends are measured, since a negative first number can be the longer one. With 100 data
    // rows and rowStart 0 the last number is 99: 2 digits of 6 pixels and the margin make 16.
    const int16_t digits = std::max(DigitsOf(first), DigitsOf(last));
    return static_cast<int16_t>(std::min<int32_t>(digits * RowNumberDigitWidth() + kRowNumberMargin, 0x7FFF));
}

void CDataTable::SetColumnWidth(int32_t col, int32_t w) {
    // Widths are stored in the block, so without one the call has no effect.
    if (col < 1 || col > numCols || itsBlock == nullptr) return;
    itsBlock->SetDTColumnWidth(this, itemName, static_cast<int16_t>(col), static_cast<int16_t>(w), tableKind == kPlotGrid);
    // A new width changes the table's extent, so the scroll range is worked out before the bars
    // are set again.
    if (scrollPane != nullptr) {
        scrollPane->AdjustScrollMax();
        scrollPane->Calibrate();
    }
    Refresh();
}

// Adds the widths of columns first to last, both included; an empty range gives 0.
int32_t CDataTable::calcCSpan(int32_t first, int32_t last) {
    if (last < first) return 0;
    if (itsBlock == nullptr || widthEntry == 0) {
        // Fixed widths: no walk needed, which keeps wide scrolls cheap.
        const int32_t lo = std::max<int32_t>(first, 1), hi = std::min(last, numCols);
        if (hi < lo) return 0;
        int32_t sum = 0;
        if (lo == 1) sum += numberColWidth;
        // Column 1 was added above, so counting starts at 2 at the earliest. Columns 1 to 4 with
        // widths of 40 and 60 give 40 + 3 * 60 = 220.
        const int32_t others = hi - std::max<int32_t>(lo, 2) + 1;
        if (others > 0) sum += others * cellWidth;
        return sum;
    }
    int32_t sum = 0;
    for (int32_t c = first; c <= last; ++c) sum += GetColumnWidth(c);
    return sum;
}

// Finds the column that contains x, its right edge included. With widths 40 and 60, x = 40 gives 1
// and x = 41 gives 2; beyond the last column the result is numCols + 1, and 0 stands for x at or
// before the left edge.
int32_t CDataTable::calcColumn(int32_t x) {
    if (x <= 0) return 0;
    int32_t sum = 0, col = 0;
    while (sum < x) {
        const int16_t w = GetColumnWidth(col + 1);
        ++col;
        if (w == 0) break;
        sum += w;
    }
    return col;
}

void CDataTable::FindItemBox(int32_t visRow, int32_t col, int32_t absRow, Rect* box) {
    (void)absRow;
    LongRect r{};
    // The box leaves out the pixel on the grid line: row 3 at a height of 15 runs from 31 to 45.
    r.top = (visRow - 1) * cellHeight + 1;
    r.bottom = visRow * cellHeight;
    if (col - hpos() == titleCols) {
        // This column number stands for the frozen row-number column. The frame has moved by the
        // columns scrolled past, so the same width is added to hold it at the view's left: at
        // position 2, columns 2 and 3.
        const int32_t shift = calcCSpan(2, hpos() + 1);
        r.left = 1 + shift;
        r.right = GetColumnWidth(1) + shift;
    } else {
        const int32_t before = calcCSpan(1, col - 1);
        r.left = 1 + before;
        r.right = GetColumnWidth(col) + before;
    }
    FrameToQDR(&r, box);
}

void CDataTable::refreshBounds() {
    // Bounds are counted in cells, not pixels, and are set only when they differ.
    LongRect b{0, 0, numRows, numCols};
    if (b.bottom != bounds.bottom || b.right != bounds.right || b.top != bounds.top || b.left != bounds.left)
        SetBounds(&b);
}

void CDataTable::GetPixelExtent(int32_t* hExtent, int32_t* vExtent) {
    *hExtent = calcCSpan(1, numCols);
    *vExtent = (bounds.bottom - bounds.top) * cellHeight;
}

void CDataTable::GetFrameSpan(int16_t* hSpan, int16_t* vSpan) {
    int32_t cols = 0, used = GetColumnWidth(1);
    // Starts at hpos + 2 because the column before it is hidden behind the frozen one. In a width
    // of 200 with columns of 40 and then 60, the sums 100 and 160 fit and 220 does not, so the
    // span is 2.
    for (int32_t c = hpos() + 2; c <= numCols; ++c) {
        used += GetColumnWidth(c);
        if (used > width) break;
        ++cols;
    }
    *hSpan = static_cast<int16_t>(cols);
    *vSpan = static_cast<int16_t>(height / cellHeight);
}

void CDataTable::GetDataExtent(int32_t* w, int32_t* h) {
    *w = calcCSpan(1, numCols);
    // Column 1 is left out of the search; when no data lies below the title rows the height is 0.
    const int32_t last = lastRowWithData(1, numRows, 2, numCols);
    *h = last <= titleRows ? 0 : cellHeight * last;
}

void CDataTable::ResizeToGrid(LongRect* r, int16_t modifiers) {
    int32_t h = r->bottom - r->top, w = r->right - r->left;
    // Rounds to whole rows, at least two. With rows of 15, a height of 100 becomes 5 * 15 + 18 =
    // 93.
    h = std::max<int32_t>(2 * cellHeight + 18, ((h - 18 + cellHeight / 2) / cellHeight) * cellHeight + 18);
    // The width grows to the end of the column reached, unless the 0x0800 modifier bit is set,
    // which leaves it as dragged.
    if ((modifiers & 0x0800) == 0) w = calcCSpan(1, std::max<int32_t>(1, calcColumn(w - 28))) + 18;
    r->bottom = r->top + h;
    r->right = r->left + w;
}

void CDataTable::SetCornerLabel(ConstStr255Param text) {
    // Longer labels are cut to 31 characters.
    const uint8_t n = std::min<uint8_t>(text[0], 31);
    cornerLabel[0] = n;
    std::memcpy(cornerLabel + 1, text + 1, n);
}

// Scrolling.

void CDataTable::ScrollTo(const LongPt* aPosition, Boolean redraw) {
    LongPt p{std::clamp(aPosition->v, 0, numRows), std::clamp(aPosition->h, 0, numCols)};
    Scroll(p.h - position.h, p.v - position.v, redraw);
    if (scrollPane != nullptr) {
        scrollPane->AdjustScrollMax();
        scrollPane->Calibrate();
    }
}

void CDataTable::Scroll(int32_t dh, int32_t dv, Boolean redraw) {
    if (nothingDrawn) Refresh();
    // Steps are cut so that the position stays between 0 and the cell count, for callers that
    // don't go through ScrollTo.
    dv = std::clamp(dv, -vpos(), numRows - vpos());
    dh = std::clamp(dh, -hpos(), numCols - hpos());
    if (redraw && (dh != 0 || dv != 0)) {
        ForceNextPrepare();
        Prepare();
    }
    if (dh != 0) {
        // The width of the columns passed, taken before the position changes. Going from 0 by 2
        // passes columns 2 and 3; going back from 2 by -2 passes the same two, negated, so the
        // frame returns exactly.
        const int32_t px = dh > 0 ? calcCSpan(hpos() + 2, hpos() + dh + 1) : -calcCSpan(hpos() + dh + 2, hpos() + 1);
        OffsetLongRect(&frame, px, 0);
        OffsetLongRect(&aperture, px, 0);
        horizOrigin += px;
        position.h += dh;
        // An open editor keeps its place in the table's (unscrolled) columns.
        if (redraw) Refresh();   // the frozen column changes with every column step
    }
    if (dv != 0) {
        position.v += dv;
        // Rows are counted from the view's top: an open editor moves with its row.
        if (isEditing && itsEditBox != nullptr) itsEditBox->Offset(0, -dv * cellHeight, false);
        // A sideways step has already asked for a full redraw.
        if (redraw && dh == 0) {
            ForceNextPrepare();
            Prepare();
            LongRect below = aperture;
            // The title rows stay where they are, so the moving area starts below them.
            below.top = aperture.top + cellHeight * titleRows + 1;
            Rect r{};
            FrameToQDR(&below, &r);
            const int32_t px = dv * cellHeight;
            // When part of the view remains, its pixels are shifted and just the uncovered strip
            // is drawn: one row down at a height of 15 moves them up by 15. A larger step draws
            // the whole area.
            if (std::abs(px) < r.bottom - r.top) {
                ScrollRect(&r, 0, static_cast<int16_t>(-px), ScrollRegion());
                Rect strip = (**ScrollRegion()).rgnBBox;
                Draw(&strip);
            } else {
                Draw(&r);
            }
        }
    }
    ForceNextPrepare();
    // Sent only after a real move; a step cut to nothing at the table's edge sends no message.
    if (itsBlock != nullptr && (dh != 0 || dv != 0)) {
        // DATATABLESCROLLED: block code reads the item clicked as the table's own.
        itsBlock->CallMod(83, false, false);
    }
}

void CDataTable::ScrollAnd(int32_t dh, int32_t dv) {
    // In a scroll pane the step goes through its arrows, and just the sign of dh or dv counts;
    // otherwise the table scrolls by the given amount.
    auto* pane = dynamic_cast<CScrollPane*>(enclosure);
    if (dh != 0) {
        if (pane != nullptr) pane->DoHorizScroll(dh < 0 ? kPartUpArrow : kPartDownArrow);
        else Scroll(dh, 0, true);
    }
    if (dv != 0) {
        if (pane != nullptr) pane->DoVertScroll(dv < 0 ? kPartUpArrow : kPartDownArrow);
        else Scroll(0, dv, true);
    }
}

// A cell counts as shown when it lies wholly in the view and not behind the frozen title
// rows or row-number column (data column hpos + 1 lies behind it).
void CDataTable::ScrollToEditBox() {
    if (!isEditing || aperture.bottom <= aperture.top) return;
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    LongPt p = position;
    // Leaves one row between the titles and the edited row: with 1 title row, row 15 scrolls to
    // 12, where row 14 is the first shown.
    if (editRow <= vpos() + titleRows || editRow > vpos() + vSpan) p.v = std::max<int32_t>(0, editRow - titleRows - 2);
    if (editCol <= hpos() + titleCols || editCol > hpos() + titleCols + hSpan)
        p.h = std::max<int32_t>(0, editCol - titleCols - 1);
    if (p.h != position.h || p.v != position.v) ScrollTo(&p, true);
}

void CDataTable::ScrollToSelection() {
    if (!HasSelection()) return;
    int16_t hSpan, vSpan;
    GetFrameSpan(&hSpan, &vSpan);
    LongPt p = position;
    if (selTop <= vpos() + titleRows || selTop > vpos() + vSpan) p.v = std::max<int32_t>(0, selTop - titleRows - 1);
    // A selection that begins in the row-number column causes no sideways scroll, as that column
    // is in view already.
    if (selLeft > titleCols && (selLeft <= hpos() + titleCols || selLeft > hpos() + titleCols + hSpan))
        p.h = std::max<int32_t>(0, selLeft - 1 - titleCols);
    if (p.h != position.h || p.v != position.v) ScrollTo(&p, true);
}

// The grid itself holds no cells.

double CDataTable::getValue(int32_t, int32_t, int32_t, Boolean, int16_t* format) {
    *format = 0;
    return 0.0;
}
void CDataTable::getTitle(int32_t, int32_t, Str255 text, Boolean) { text[0] = 0; }
void CDataTable::setValue(double, int32_t, int32_t) {}
void CDataTable::setString(int32_t, int32_t, ConstStr255Param) {}

void CDataTable::SetArray(int32_t number, int32_t rows, int32_t cols, int32_t size, Boolean global) {
    Refresh();
    arrayNumber = number;
    elementSize = size;
    globalArray = global;
    // Taken as totals: unlike in IDataTable, the titles are not added.
    numRows = rows;
    numCols = cols;
    // A selection that no longer fits is dropped whole, not trimmed.
    if (selBottom > numRows || selRight > numCols) selTop = selBottom = selLeft = selRight = 0;
    // The bounds must hold the new size before the scroll range is worked out.
    refreshBounds();
    if (scrollPane != nullptr) {
        scrollPane->AdjustScrollMax();
        scrollPane->Calibrate();
    }
}
