// framework/controls/CGridSelector.cpp
#include "framework/controls/CGridSelector.h"

#include <algorithm>

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lays out selector items as equal cells, draws them and highlights the selection. Items are
// numbered from 1 along each row and 0 stands for none; FindItem turns a point into a number and
// FindItemBox turns a number into a box. Highlighting inverts pixels, so a second identical call
// removes it, and its callers must know whether it is currently on. CGridSelectorFix prepares the
// pane before highlighting and can scroll the selection into view.
DEFINE_CLASS_INFO(CGridSelector, CSelector)
DEFINE_CLASS_INFO(CGridSelectorFix, CGridSelector)

namespace {

constexpr uint32_t kFlashTicks = 2;

void Pause() {
    uint32_t finalTicks = 0;
    Delay(kFlashTicks, &finalTicks);
}

}  // namespace

void InvertOrFlashBox(const Rect* box, int16_t state) {
    if (state != kHiliteFlash) {
        InvertRect(box);
        return;
    }
    Rect r = *box;
    PenNormal();
    // In exclusive-or mode drawing a frame twice restores the pixels, so each of the two frames is
    // drawn once on and once off. The three pauses total 6 ticks, about a tenth of a second.
    PenMode(patXor);
    FrameRect(&r);
    Pause();
    InsetRect(&r, 1, 1);
    FrameRect(&r);
    Pause();
    FrameRect(&r);   // the inner frame off
    Pause();
    InsetRect(&r, -1, -1);
    FrameRect(&r);   // the outer frame off
    PenNormal();
}

void CGridSelector::IGridSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                                  SizingOption aHSizing, SizingOption aVSizing, int16_t aFirstSelection,
                                  int16_t aCommandBase, int16_t aRows, int16_t aColumns, int16_t aCellWidth,
                                  int16_t aCellHeight) {
    // The cell fields must be set before ISelector, whose size and item count are computed from
    // them.
    gridOn = true;
    rows = aRows;
    columns = aColumns;
    cellWidth = aCellWidth;
    cellHeight = aCellHeight;
    // The last grid line is left off at the right and bottom: 4 columns of 20 give a width of 79.
    ISelector(anEnclosure, aSupervisor, static_cast<int16_t>(cellWidth * columns - 1),
              static_cast<int16_t>(cellHeight * rows - 1), aHEncl, aVEncl, aHSizing, aVSizing,
              static_cast<int16_t>(rows * columns), aFirstSelection, aCommandBase);
    redrawAllOnResize = false;
    // Bounds and position in cells.
    bounds = LongRect{1, 1, static_cast<int32_t>(rows) + 1, static_cast<int32_t>(columns) + 1};
    position = LongPt{1, 1};
    // One scroll unit is one cell, which lets ScrollToSelection compare positions with item
    // numbers.
    SetScales(cellWidth, cellHeight);
}

void CGridSelector::SetGridOn(Boolean on) { gridOn = on; }

void CGridSelector::FindItemBox(int16_t item, Rect* box) {
    // With 5 columns, item 7 gives 6 / 5 + 1 = row 2 and 6 % 5 + 1 = column 2. For cells 20 by 16
    // with the grid on, its box runs from 20, 16 to 39, 31.
    const int16_t row = static_cast<int16_t>((item - 1) / columns + 1);
    const int16_t column = static_cast<int16_t>((item - 1) % columns + 1);
    const int16_t line = gridOn ? 1 : 0;   // the grid line is no part of the box
    SetRect(box, 0, 0, static_cast<int16_t>(cellWidth - line), static_cast<int16_t>(cellHeight - line));
    OffsetRect(box, static_cast<int16_t>(cellWidth * (column - 1)), static_cast<int16_t>(cellHeight * (row - 1)));
}

// The last pixel line of a cell (its grid line) still counts for that cell.
int16_t CGridSelector::FindItem(Point framePt) {
    // Division truncates toward zero, so pixel 0 still lands in the first cell: (0 - 1) / 16 + 1
    // is 1. A point past the last row or column yields 0.
    const int32_t row = (framePt.v - 1) / cellHeight + 1;
    const int32_t column = (framePt.h - 1) / cellWidth + 1;
    if (row < 1 || row > rows || column < 1 || column > columns) return 0;
    return static_cast<int16_t>((row - 1) * columns + column);
}

void CGridSelector::DrawGrid() {
    int16_t w = 0, h = 0;
    GetLengths(&w, &h);
    // Only lines between cells are drawn: 3 rows of 16 give a height of 47, with lines at 15 and
    // 31, and the next one at 47 falls outside.
    for (int32_t y = cellHeight - 1; y < h; y += cellHeight) {
        MoveTo(0, static_cast<int16_t>(y));
        LineTo(static_cast<int16_t>(w - 1), static_cast<int16_t>(y));
    }
    for (int32_t x = cellWidth - 1; x < w; x += cellWidth) {
        MoveTo(static_cast<int16_t>(x), 0);
        LineTo(static_cast<int16_t>(x), static_cast<int16_t>(h - 1));
    }
}

void CGridSelector::DrawItem(int16_t, Rect*) {}

void CGridSelector::Draw(Rect*) {
    if (gridOn) DrawGrid();
    int16_t item = 0;
    for (int16_t row = 1; row <= rows; ++row)
        for (int16_t column = 1; column <= columns; ++column) {
            Rect box;
            FindItemBox(++item, &box);
            DrawItem(item, &box);
        }
    // The highlight inverts what is there, so it must follow the items; drawn earlier, their
    // content would cover it.
    if (IsActive()) HiliteItem(selection, kHiliteOn);
}

void CGridSelector::HiliteItem(int16_t item, int16_t state) {
    if (item == 0) return;
    Rect box;
    FindItemBox(item, &box);
    InvertOrFlashBox(&box, state);
}

// --- CGridSelectorFix ------------------------------------------------------------------------------------------

void CGridSelectorFix::IGridSelectorFix(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl,
                                        int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                        int16_t aFirstSelection, int16_t aCommandBase, int16_t aRows,
                                        int16_t aColumns, int16_t aCellWidth, int16_t aCellHeight) {
    IGridSelector(anEnclosure, aSupervisor, aHEncl, aVEncl, aHSizing, aVSizing, aFirstSelection, aCommandBase, aRows,
                  aColumns, aCellWidth, aCellHeight);
}

// The pane may have scrolled since it was prepared: prepare it before inverting.
void CGridSelectorFix::HiliteItem(int16_t item, int16_t state) {
    if (item == 0) return;
    Prepare();
    CGridSelector::HiliteItem(item, state);
}

void CGridSelectorFix::ScrollToSelection() {
    if (selection == 0) return;
    int16_t hSpan = 0, vSpan = 0;
    GetFrameSpan(&hSpan, &vSpan);
    int32_t hPos = 0, vPos = 0;
    GetFramePosition(&hPos, &vPos);
    // With vPos 3 and vSpan 5, selections 4 to 8 are already in view and nothing scrolls. The item
    // number serves as a row number, which holds for a single column.
    if (vPos < selection && selection <= vPos + vSpan) return;
    const int32_t half = vSpan / 2;
    LongPt target{1, 1};
    // Puts the selection near the middle: item 20 with a span of 5 scrolls to 20 - 2 = 18. The
    // position never goes below 1, the top of the bounds.
    if (selection >= half) target.v = std::max<int32_t>(selection - half, 1);
    ScrollTo(&target, true);
}
