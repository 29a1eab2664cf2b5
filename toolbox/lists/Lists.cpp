// toolbox/lists/Lists.cpp
// The List Manager. Cells live row by row in a C++ table beside the record; the record
// itself is a Memory Manager handle so that callers may keep it like any Toolbox list.
#include "toolbox/lists/Lists.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"

namespace lists {

// Keeps a scrollable table of byte-string cells, draws it into a window and turns mouse clicks
// into selections. The record holds geometry and flags, while this struct, owned through the
// record's data pointer, holds the cells. Changes to the number of rows or columns go through
// Relayout, which brings bounds, view, scroll bars and picture back into step; scrolling goes
// through LScroll, whether it comes from a scroll bar, a drag or a caller. Cells are addressed by
// bounds coordinates, which need not start at 0, and are checked with InList before IndexOf turns
// them into a table position.
struct ListData {
    int rows = 0;
    int columns = 0;
    std::vector<std::vector<uint8_t>> contents;   // rows * columns, row by row
    // Runs parallel to contents: the same index means the same cell, so whatever inserts, erases
    // or reorders one must do the same to the other.
    std::vector<bool> selected;
};

}  // namespace lists

namespace {

constexpr int16_t kScrollBarWidth = 16;

// Right and bottom are exclusive, so a list without rows or columns contains no cell at all.
bool InList(const ListRec& l, Cell c) {
    return c.h >= l.dataBounds.left && c.h < l.dataBounds.right && c.v >= l.dataBounds.top &&
           c.v < l.dataBounds.bottom;
}

// Valid only for a cell that passes InList. With bounds starting at 0, 0 and three columns, the
// cell in row 2, column 1 has index 2 * 3 + 1 = 7.
size_t IndexOf(const ListRec& l, Cell c) {
    return static_cast<size_t>(c.v - l.dataBounds.top) * l.data->columns + (c.h - l.dataBounds.left);
}

// Rows and columns that fit whole in the view (at least one).
int FullRows(const ListRec& l) {
    // Rounds down: a view 100 pixels high with 16-pixel cells holds 6 full rows. The inner max
    // keeps a zero cell size from dividing by zero.
    return std::max(1, (l.rView.bottom - l.rView.top) / std::max<int>(1, l.cellSize.v));
}
int FullColumns(const ListRec& l) {
    return std::max(1, (l.rView.right - l.rView.left) / std::max<int>(1, l.cellSize.h));
}

// The port set to the list's, the clip to its view; put back on destruction.
class ListPort {
public:
    // The port is switched first, because GetClip and SetClip act on the current port. The view is
    // intersected with the clip already there, so drawing never reaches beyond what the port
    // allowed before.
    explicit ListPort(const ListRec& l) {
        GetPort(&saved_);
        SetPort(l.port);
        clip_ = NewRgn();
        GetClip(clip_);
        RgnHandle view = NewRgn();
        RectRgn(view, &l.rView);
        SectRgn(view, clip_, view);
        SetClip(view);
        DisposeRgn(view);
    }
    ~ListPort() {
        // The clip must go back while the list's port is still current; after SetPort it would
        // land in the caller's port.
        SetClip(clip_);
        DisposeRgn(clip_);
        SetPort(saved_);
    }
    // A copy would dispose of the same saved region a second time.
    ListPort(const ListPort&) = delete;
    ListPort& operator=(const ListPort&) = delete;

private:
    GrafPtr saved_ = nullptr;
    RgnHandle clip_ = nullptr;
};

// The visible cells follow the first ones in view, the view's size and the data's bounds.
void ComputeVisible(ListRec& l) {
    // Rounds up, unlike FullRows, so that a row cut off by the view's edge is drawn too: 100
    // pixels of 16-pixel cells give 115 / 16 = 7 rows. The visible bottom and right are exclusive
    // and may lie past the data.
    const int rows = ((l.rView.bottom - l.rView.top) + l.cellSize.v - 1) / std::max<int>(1, l.cellSize.v);
    const int cols = ((l.rView.right - l.rView.left) + l.cellSize.h - 1) / std::max<int>(1, l.cellSize.h);
    l.visible.bottom = static_cast<int16_t>(l.visible.top + rows);
    l.visible.right = static_cast<int16_t>(l.visible.left + cols);
}

void SetScrollBars(ListRec& l) {
    if (l.vScroll) {
        // The control value counts rows scrolled off the top, starting at 0 whatever the bounds.
        // With 50 rows and 6 full ones it runs from 0 to 44; when everything fits, the maximum is
        // 0.
        const int max = std::max(0, l.data->rows - FullRows(l));
        // The maximum is set before the value, because the Control Manager pins a value to the
        // range in force at that moment.
        SetControlMaximum(l.vScroll, static_cast<int16_t>(max));
        SetControlValue(l.vScroll, static_cast<int16_t>(l.visible.top - l.dataBounds.top));
        if (l.drawIt) Draw1Control(l.vScroll);
    }
    if (l.hScroll) {
        const int max = std::max(0, l.data->columns - FullColumns(l));
        SetControlMaximum(l.hScroll, static_cast<int16_t>(max));
        SetControlValue(l.hScroll, static_cast<int16_t>(l.visible.left - l.dataBounds.left));
        if (l.drawIt) Draw1Control(l.hScroll);
    }
}

// Counts from the first visible cell, so the result is in the port's local coordinates. It isn't
// clipped: a cell scrolled out of view gets a rectangle outside the view.
Rect CellRect(const ListRec& l, Cell c) {
    Rect r;
    r.left = static_cast<int16_t>(l.rView.left + (c.h - l.visible.left) * l.cellSize.h);
    r.top = static_cast<int16_t>(l.rView.top + (c.v - l.visible.top) * l.cellSize.v);
    r.right = static_cast<int16_t>(r.left + l.cellSize.h);
    r.bottom = static_cast<int16_t>(r.top + l.cellSize.v);
    return r;
}

// True also for cells only partly in view and for positions past the end of the data, so it is no
// substitute for InList.
bool InView(const ListRec& l, Cell c) {
    return c.h >= l.visible.left && c.h < l.visible.right && c.v >= l.visible.top && c.v < l.visible.bottom;
}

// Draws one cell in view; the port and clip are the caller's.
void DrawCell(const ListRec& l, Cell c) {
    Rect r = CellRect(l, c);
    // Erased before the bounds check, so that a position past the last row or column turns blank
    // instead of keeping old pixels.
    EraseRect(&r);
    if (!InList(l, c)) return;
    const size_t i = IndexOf(l, c);
    const std::vector<uint8_t>& text = l.data->contents[i];
    if (!text.empty()) {
        // DrawText starts at the baseline, and indent.v holds the font's ascent, which puts the
        // top of the letters at the top of the cell.
        MoveTo(static_cast<int16_t>(r.left + l.indent.h), static_cast<int16_t>(r.top + l.indent.v));
        DrawText(text.data(), 0, static_cast<int16_t>(text.size()));
    }
    // Inverting comes last so that it covers text and background together. In an inactive list the
    // selection is kept but not shown.
    if (l.data->selected[i] && l.lActive) InvertRect(&r);
}

void DrawAll(const ListRec& l) {
    if (!l.drawIt) return;
    ListPort port(l);
    EraseRect(&l.rView);
    for (int16_t v = l.visible.top; v < l.visible.bottom; ++v)
        for (int16_t h = l.visible.left; h < l.visible.right; ++h) DrawCell(l, Cell{v, h});
}

// The first cell in view kept inside the data, so that no empty rows or columns show
// beyond the last full screen of them.
void PinVisible(ListRec& l) {
    // The largest first row that still fills the view: 50 rows from 0 with 6 full ones give 44. A
    // list shorter than the view gives its own top, so it can't scroll.
    const int maxTop = l.dataBounds.top + std::max(0, l.data->rows - FullRows(l));
    const int maxLeft = l.dataBounds.left + std::max(0, l.data->columns - FullColumns(l));
    l.visible.top = static_cast<int16_t>(std::clamp<int>(l.visible.top, l.dataBounds.top, maxTop));
    l.visible.left = static_cast<int16_t>(std::clamp<int>(l.visible.left, l.dataBounds.left, maxLeft));
    // Bottom and right are derived from top and left, so they have to be worked out again after
    // the clamping.
    ComputeVisible(l);
}

// After rows or columns changed: bounds, view, scroll bars and the picture.
void Relayout(ListHandle lh) {
    ListRec& l = **lh;
    // The table's counts are the source here: callers change rows or columns first, and the bounds
    // follow. InList and PinVisible below depend on the new bounds.
    l.dataBounds.bottom = static_cast<int16_t>(l.dataBounds.top + l.data->rows);
    l.dataBounds.right = static_cast<int16_t>(l.dataBounds.left + l.data->columns);
    // A last click on a deleted cell is forgotten, so it can serve neither as the anchor of a
    // shift-click nor as the first half of a double click.
    if (!InList(l, l.lastClick)) l.lastClick = Cell{-1, -1};
    PinVisible(l);
    SetScrollBars(l);
    DrawAll(l);
}

// TrackControl calls this while the button is held in an arrow or page area. It finds the list
// through the control's reference, which NewScrollBar set to the list handle.
void ScrollAction(ControlHandle control, int16_t part) {
    ListHandle lh = reinterpret_cast<ListHandle>(GetControlReference(control));
    if (!lh) return;
    const bool vertical = control == (*lh)->vScroll;
    // A page is one less than the full rows or columns, so that one stays in view for orientation:
    // 6 full rows scroll by 5. The outer max still moves a view that holds only one.
    const int page = std::max(1, (vertical ? FullRows(**lh) : FullColumns(**lh)) - 1);
    int delta = 0;
    switch (part) {
        case inUpButton: delta = -1; break;
        case inDownButton: delta = 1; break;
        case inPageUp: delta = -page; break;
        case inPageDown: delta = page; break;
        default: return;
    }
    if (vertical)
        LScroll(0, static_cast<int16_t>(delta), lh);
    else
        LScroll(static_cast<int16_t>(delta), 0, lh);
}

ControlHandle NewScrollBar(ListHandle lh, const Rect& bounds) {
    // The range starts as 0 to 0; SetScrollBars fills in the real one. The list handle goes in as
    // the reference value for ScrollAction.
    ControlHandle c = NewControl((*lh)->port, &bounds, reinterpret_cast<const unsigned char*>(""),
                                 (*lh)->drawIt, 0, 0, 0, scrollBarProc, reinterpret_cast<intptr_t>(lh));
    return c;
}

// Visits the whole table but redraws only cells whose state changes and that are in view, so
// dragging from one cell to the next repaints just those two.
void SelectOnly(ListRec& l, Cell c) {
    for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
        for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h) {
            const Cell each{v, h};
            const bool want = each.v == c.v && each.h == c.h;
            if (l.data->selected[IndexOf(l, each)] != want) {
                l.data->selected[IndexOf(l, each)] = want;
                if (l.drawIt && InView(l, each)) {
                    ListPort port(l);
                    DrawCell(l, each);
                }
            }
        }
}

// Selects exactly the rectangle of cells between two corners.
void SelectRange(ListRec& l, Cell a, Cell b) {
    // The corners may come in either order, since a drag can run up or left of its anchor. Both
    // are inclusive: rows 5 and 2 select rows 2 to 5.
    const int top = std::min(a.v, b.v), bottom = std::max(a.v, b.v);
    const int left = std::min(a.h, b.h), right = std::max(a.h, b.h);
    for (int16_t v = l.dataBounds.top; v < l.dataBounds.bottom; ++v)
        for (int16_t h = l.dataBounds.left; h < l.dataBounds.right; ++h) {
            const bool want = v >= top && v <= bottom && h >= left && h <= right;
            const Cell each{v, h};
            if (l.data->selected[IndexOf(l, each)] != want) {
                l.data->selected[IndexOf(l, each)] = want;
                if (l.drawIt && InView(l, each)) {
                    ListPort port(l);
                    DrawCell(l, each);
                }
            }
        }
}

// The cell under a local point, clamped into the data when the point lies outside the view.
Cell CellAt(const ListRec& l, Point pt) {
    // The list needs at least one row and one column, or the clamps below would have a lower limit
    // above the upper one. LClick turns empty lists away before it gets here.
    int h = l.visible.left + (pt.h - l.rView.left) / std::max<int>(1, l.cellSize.h);
    int v = l.visible.top + (pt.v - l.rView.top) / std::max<int>(1, l.cellSize.v);
    // Division rounds towards zero, so a point 5 pixels left of the view would still count as the
    // first visible column. Setting the column just before it lets a drag reach cells outside the
    // view, one at a time.
    if (pt.h < l.rView.left) h = l.visible.left - 1;
    if (pt.v < l.rView.top) v = l.visible.top - 1;
    h = std::clamp(h, static_cast<int>(l.dataBounds.left), l.dataBounds.right - 1);
    v = std::clamp(v, static_cast<int>(l.dataBounds.top), l.dataBounds.bottom - 1);
    return Cell{static_cast<int16_t>(v), static_cast<int16_t>(h)};
}

// While the mouse is dragged outside the view, the list scrolls towards it.
void AutoScrollToward(ListHandle lh, Point pt) {
    const ListRec& l = **lh;
    int16_t dRows = 0, dCols = 0;
    if (pt.v < l.rView.top) dRows = -1;
    if (pt.v >= l.rView.bottom) dRows = 1;
    if (pt.h < l.rView.left) dCols = -1;
    if (pt.h >= l.rView.right) dCols = 1;
    // LScroll pins the result, so at the end of the data this neither moves nor redraws anything.
    if (dRows || dCols) LScroll(dCols, dRows, lh);
}

}  // namespace

// Returns null for missing arguments, reversed bounds or a negative cell size. Empty bounds are
// allowed, and a cell size of 0 in either direction asks for a default.
ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, int16_t /*theProc*/,
                WindowPtr theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz,
                Boolean scrollVert) {
    if (!rView || !dataBounds || !theWindow || dataBounds->right < dataBounds->left ||
        dataBounds->bottom < dataBounds->top || cSize.h < 0 || cSize.v < 0)
        return nullptr;
    ListHandle lh = reinterpret_cast<ListHandle>(NewHandleClear(sizeof(ListRec)));
    if (!lh) return nullptr;
    ListRec& l = **lh;
    l.rView = *rView;
    l.port = theWindow;
    l.dataBounds = *dataBounds;
    l.drawIt = drawIt;
    l.lActive = true;
    l.lastClick = Cell{-1, -1};
    // The record is zeroed handle memory on which no constructor runs, so the C++ table is
    // allocated separately and has to be deleted by LDispose.
    l.data = new lists::ListData;
    l.data->rows = dataBounds->bottom - dataBounds->top;
    l.data->columns = dataBounds->right - dataBounds->left;
    const size_t cells = static_cast<size_t>(l.data->rows) * l.data->columns;
    l.data->contents.resize(cells);
    l.data->selected.resize(cells);

    GrafPtr saved;
    GetPort(&saved);
    // GetFontInfo measures the current port's font, so the window's port is made current just for
    // the measurement.
    SetPort(theWindow);
    FontInfo font;
    GetFontInfo(&font);
    SetPort(saved);
    // By default the columns share the view's width: 200 pixels and 3 columns give 66 each.
    // Without columns, the divisor of 1 gives one full view width.
    if (cSize.h == 0) cSize.h = static_cast<int16_t>((rView->right - rView->left) / std::max(1, l.data->columns));
    if (cSize.v == 0) cSize.v = static_cast<int16_t>(font.ascent + font.descent + font.leading);
    // Point lists v before h. The minimum of 1 covers a view narrower than its number of columns,
    // where the division gives 0.
    l.cellSize = Point{std::max<int16_t>(1, cSize.v), std::max<int16_t>(1, cSize.h)};
    l.indent = Point{font.ascent, 4};
    l.visible.top = dataBounds->top;
    l.visible.left = dataBounds->left;
    ComputeVisible(l);

    // The bars lie outside the view, overlapping its one-pixel frame; with a size box the
    // bars stop short of the corner it takes.
    const int16_t corner = hasGrow ? kScrollBarWidth - 1 : 0;
    if (scrollVert) {
        // For a view from 10 to 110 with its right edge at 200, the bar spans 200 to 216 across
        // and 9 to 111 down. With a size box it ends at 96.
        const Rect bar{static_cast<int16_t>(rView->top - 1), rView->right,
                       static_cast<int16_t>(rView->bottom + 1 - corner),
                       static_cast<int16_t>(rView->right + kScrollBarWidth)};
        ControlHandle c = NewScrollBar(lh, bar);
        (*lh)->vScroll = c;
    }
    if (scrollHoriz) {
        const Rect bar{rView->bottom, static_cast<int16_t>(rView->left - 1),
                       static_cast<int16_t>(rView->bottom + kScrollBarWidth),
                       static_cast<int16_t>(rView->right + 1 - corner)};
        ControlHandle c = NewScrollBar(lh, bar);
        (*lh)->hScroll = c;
    }
    // Gives the new bars their range, and draws them if drawing is on. The cells themselves aren't
    // drawn here.
    SetScrollBars(**lh);
    return lh;
}

void LDispose(ListHandle lh) {
    if (!lh) return;
    // The bars and the table are reachable only through the record, so its handle goes last.
    if ((*lh)->vScroll) DisposeControl((*lh)->vScroll);
    if ((*lh)->hScroll) DisposeControl((*lh)->hScroll);
    delete (*lh)->data;
    DisposeHandle(reinterpret_cast<Handle>(lh));
}

// Inserts empty, unselected rows before rowNum and returns the row where they went. A rowNum
// outside the bounds is clamped, so a large one appends. When nothing is added, the clamped row is
// returned all the same, so the result doesn't tell success from refusal.
int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lh) {
    if (!lh) return 0;
    ListRec& l = **lh;
    const int row = std::clamp<int>(rowNum, l.dataBounds.top, l.dataBounds.bottom);
    if (count <= 0) return static_cast<int16_t>(row);
    // The new bottom must fit in 16 bits: with top 0 and 32760 rows, adding 10 would reach 32770,
    // past 32767, and is refused whole.
    if (l.data->rows + count > INT16_MAX - l.dataBounds.top) return static_cast<int16_t>(row);
    // Whole rows are contiguous, so one insertion is enough. In a table of three columns, a row
    // added at row 2 puts 3 cells in at index 6.
    const size_t at = static_cast<size_t>(row - l.dataBounds.top) * l.data->columns;
    const size_t added = static_cast<size_t>(count) * l.data->columns;
    l.data->contents.insert(l.data->contents.begin() + at, added, {});
    l.data->selected.insert(l.data->selected.begin() + at, added, false);
    l.data->rows += count;
    Relayout(lh);
    return static_cast<int16_t>(row);
}

void LDelRow(int16_t count, int16_t rowNum, ListHandle lh) {
    if (!lh) return;
    ListRec& l = **lh;
    int first = rowNum - l.dataBounds.top, n = count;
    // A count of 0 means all rows, whatever rowNum says. The columns stay.
    if (count == 0) {
        first = 0;
        n = l.data->rows;
    }
    // Unlike LAddRow, a row outside the bounds isn't clamped but ignored, so no other row is
    // deleted by mistake. A negative count does nothing.
    if (first < 0 || first >= l.data->rows || n <= 0) return;
    // A count that runs past the end is cut: deleting 5 from the ninth of 10 rows removes 2.
    n = std::min(n, l.data->rows - first);
    const size_t at = static_cast<size_t>(first) * l.data->columns;
    const size_t removed = static_cast<size_t>(n) * l.data->columns;
    l.data->contents.erase(l.data->contents.begin() + at, l.data->contents.begin() + at + removed);
    l.data->selected.erase(l.data->selected.begin() + at, l.data->selected.begin() + at + removed);
    l.data->rows -= n;
    Relayout(lh);
}

int16_t LAddColumn(int16_t count, int16_t colNum, ListHandle lh) {
    if (!lh) return 0;
    ListRec& l = **lh;
    const int col = std::clamp<int>(colNum, l.dataBounds.left, l.dataBounds.right);
    if (count <= 0) return static_cast<int16_t>(col);
    if (l.data->columns + count > INT16_MAX - l.dataBounds.left) return static_cast<int16_t>(col);
    const int newColumns = l.data->columns + count;
    // A wider row shifts the index of nearly every cell, so both tables are rebuilt at the new
    // width and then swapped in.
    std::vector<std::vector<uint8_t>> contents(static_cast<size_t>(l.data->rows) * newColumns);
    std::vector<bool> selected(contents.size());
    const int at = col - l.dataBounds.left;
    for (int r = 0; r < l.data->rows; ++r)
        for (int c = 0; c < l.data->columns; ++c) {
            const size_t from = static_cast<size_t>(r) * l.data->columns + c;
            // Cells left of the insertion keep their column, the others move right by count.
            // Adding one column at 1 to a table of three takes the last cell of the second row
            // from index 5 to 1 * 4 + 3 = 7.
            const size_t to = static_cast<size_t>(r) * newColumns + (c < at ? c : c + count);
            contents[to] = std::move(l.data->contents[from]);
            selected[to] = l.data->selected[from];
        }
    l.data->contents = std::move(contents);
    l.data->selected = std::move(selected);
    l.data->columns = newColumns;
    Relayout(lh);
    return static_cast<int16_t>(col);
}

void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lh) {
    if (!lh || !InList(**lh, theCell)) return;
    std::vector<uint8_t>& cell = (*lh)->data->contents[IndexOf(**lh, theCell)];
    const auto* bytes = static_cast<const uint8_t*>(dataPtr);
    // A null pointer or a length of 0 or less empties the cell.
    if (dataLen > 0 && bytes)
        cell.assign(bytes, bytes + dataLen);
    else
        cell.clear();
    LDraw(theCell, lh);
}

// dataLen carries the buffer's size in and the number of bytes out. Longer contents are cut to the
// buffer without notice, and a cell outside the list gives 0.
void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lh) {
    if (!dataLen) return;
    if (!lh || !InList(**lh, theCell) || *dataLen <= 0) {
        *dataLen = 0;
        return;
    }
    const std::vector<uint8_t>& cell = (*lh)->data->contents[IndexOf(**lh, theCell)];
    const int16_t n = static_cast<int16_t>(std::min<size_t>(cell.size(), static_cast<size_t>(*dataLen)));
    // With a null dataPtr nothing is copied but the length is still reported, limited by the size
    // passed in.
    if (n > 0 && dataPtr) std::memcpy(dataPtr, cell.data(), n);
    *dataLen = n;
}

void LSetSelect(Boolean setIt, Cell theCell, ListHandle lh) {
    if (!lh || !InList(**lh, theCell)) return;
    ListRec& l = **lh;
    // In a list with lOnlyOne, selecting a cell clears all the others. Clearing one takes the
    // ordinary path below.
    if (setIt && (l.selFlags & lOnlyOne)) {
        SelectOnly(l, theCell);
        return;
    }
    const size_t i = IndexOf(l, theCell);
    if (l.data->selected[i] == (setIt != 0)) return;
    l.data->selected[i] = setIt != 0;
    LDraw(theCell, lh);
}

// Without next it only tests the given cell. With next it searches row by row from that cell,
// itself included, so a caller looping over the selection must step past each hit. If nothing is
// found, theCell stays as it was.
Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lh) {
    if (!lh || !theCell) return false;
    const ListRec& l = **lh;
    if (!next) return InList(l, *theCell) && l.data->selected[IndexOf(l, *theCell)];
    Cell c = *theCell;
    if (c.v < l.dataBounds.top) c = Cell{l.dataBounds.top, l.dataBounds.left};
    if (c.h < l.dataBounds.left) c.h = l.dataBounds.left;
    // Only the starting row begins at c.h; later rows begin at the left bound. A column past the
    // right bound therefore just moves the search on to the next row.
    for (int16_t v = c.v; v < l.dataBounds.bottom; ++v)
        for (int16_t h = (v == c.v ? c.h : l.dataBounds.left); h < l.dataBounds.right; ++h)
            if (l.data->selected[IndexOf(l, Cell{v, h})]) {
                *theCell = Cell{v, h};
                return true;
            }
    return false;
}

// Handles a whole click, from the press until the button is up. The result is true only for a
// double click on a cell; clicks in the scroll bars or outside the view return false.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lh) {
    if (!lh) return false;
    for (ControlHandle bar : {(*lh)->vScroll, (*lh)->hScroll}) {
        if (!bar) continue;
        const ControlPartCode part = TestControl(bar, pt);
        if (part == kControlNoPart) continue;
        if (part == inThumb) {
            // The thumb is tracked without an action, so the list moves once, on release. The
            // value counts from 0, hence the bounds are added to get a row: with top 0, value 12
            // and first visible row 5, it scrolls by 7.
            if (TrackControl(bar, pt, nullptr) == inThumb) {
                ListRec& l = **lh;
                const int value = GetControlValue(bar);
                if (bar == l.vScroll)
                    LScroll(0, static_cast<int16_t>(l.dataBounds.top + value - l.visible.top), lh);
                else
                    LScroll(static_cast<int16_t>(l.dataBounds.left + value - l.visible.left), 0, lh);
            }
        } else {
            TrackControl(bar, pt, ScrollAction);
        }
        return false;
    }
    if (!PtInRect(pt, &(*lh)->rView) || (*lh)->data->rows == 0 || (*lh)->data->columns == 0) return false;

    ListRec& l = **lh;
    const Cell first = CellAt(l, pt);
    const uint32_t now = TickCount();
    // Must be worked out before lastClick and clikTime are overwritten at the end. The time runs
    // from press to press, since clikTime stores the moment of the press.
    const bool doubleClick = l.lastClick.v == first.v && l.lastClick.h == first.h &&
                             now - l.clikTime <= GetDblTime();
    const bool onlyOne = (l.selFlags & lOnlyOne) != 0;
    // Shift wins over command. Without a last click inside the list there is no anchor, and shift
    // alone then acts as a plain click.
    const bool extend = !onlyOne && (modifiers & shiftKey) && InList(l, l.lastClick);
    const bool toggle = !onlyOne && !extend && (modifiers & cmdKey) && !(l.selFlags & lNoDisjoint);
    const Cell anchor = extend ? l.lastClick : first;
    // A command-click sets or clears every cell the drag passes over, as the first one went.
    const bool toggleTo = toggle && !l.data->selected[IndexOf(l, first)];

    Cell current{-1, -1};
    Point mouse = pt;
    bool down = true;
    while (true) {
        // Scrolling comes before CellAt, so that the cell is looked up in the view as it now
        // stands. It also runs while the mouse rests outside the view, which keeps the list
        // moving.
        AutoScrollToward(lh, mouse);
        ListRec& lr = **lh;
        const Cell c = CellAt(lr, mouse);
        // Acts only when the mouse enters another cell, which avoids reselecting the same one on
        // every pass.
        if (c.v != current.v || c.h != current.h) {
            current = c;
            if (toggle)
                LSetSelect(toggleTo, c, lh);
            else if (extend)
                SelectRange(lr, anchor, c);
            else
                SelectOnly(lr, c);
        }
        if (!down) break;
        // The place where the button comes up counts too.
        down = StillDown();
        GetMouse(&mouse);
    }

    ListRec& done = **lh;
    if (!extend) done.lastClick = current;   // a shift-click keeps its anchor
    done.clikTime = now;
    done.clikLoc = pt;
    // The release must also be on the pressed cell, so a second click that turns into a drag to
    // another cell doesn't count as a double click.
    return doubleClick && current.v == first.v && current.h == first.h;
}

Cell LLastClick(ListHandle lh) { return lh ? (*lh)->lastClick : Cell{-1, -1}; }

void LDraw(Cell theCell, ListHandle lh) {
    if (!lh) return;
    const ListRec& l = **lh;
    // Changes made with drawing off or outside the view stay in the table and show at the next
    // redraw that covers them.
    if (!l.drawIt || !InView(l, theCell)) return;
    ListPort port(l);
    DrawCell(l, theCell);
}

void LUpdate(RgnHandle theRgn, ListHandle lh) {
    if (!lh) return;
    const ListRec& l = **lh;
    {
        // The inner block ends the clip to the view before the bars are drawn; they lie outside
        // the view and would otherwise be cut away.
        ListPort port(l);
        for (int16_t v = l.visible.top; v < l.visible.bottom; ++v)
            for (int16_t h = l.visible.left; h < l.visible.right; ++h) {
                const Rect r = CellRect(l, Cell{v, h});
                if (!theRgn || RectInRgn(&r, theRgn)) DrawCell(l, Cell{v, h});
            }
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPort(l.port);
    for (ControlHandle bar : {l.vScroll, l.hScroll})
        if (bar && (!theRgn || RectInRgn(&(*bar)->contrlRect, theRgn))) Draw1Control(bar);
    SetPort(saved);
}

// Moves the view by whole cells; negative amounts go up or left. PinVisible limits the move, so
// callers may ask for more than there is: from row 40 with a maximum of 44, a request for 10 moves
// 4.
void LScroll(int16_t dCols, int16_t dRows, ListHandle lh) {
    if (!lh) return;
    ListRec& l = **lh;
    const Rect before = l.visible;
    l.visible.top = static_cast<int16_t>(l.visible.top + dRows);
    l.visible.left = static_cast<int16_t>(l.visible.left + dCols);
    PinVisible(l);
    // Compares after pinning, so a scroll that was stopped at the edge causes no redraw.
    if (l.visible.top == before.top && l.visible.left == before.left) return;
    SetScrollBars(l);
    DrawAll(l);
}

void LAutoScroll(ListHandle lh) {
    if (!lh) return;
    Cell c{0, 0};
    if (!LGetSelect(true, &c, lh) || InView(**lh, c)) return;
    // Asks for the first selected cell in the top left corner; near the end, pinning leaves it
    // lower. With 50 rows and 6 full ones, row 48 shows with row 44 at the top.
    LScroll(static_cast<int16_t>(c.h - (*lh)->visible.left), static_cast<int16_t>(c.v - (*lh)->visible.top), lh);
}

void LActivate(Boolean act, ListHandle lh) {
    // An unchanged state returns early, which avoids a needless redraw.
    if (!lh || (*lh)->lActive == (act != 0)) return;
    ListRec& l = **lh;
    l.lActive = act != 0;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(l.port);
    // 255 is the Control Manager's value for an inactive control and 0 for a normal one. DrawAll
    // then repaints the cells, since DrawCell inverts selected ones only while the list is active.
    for (ControlHandle bar : {l.vScroll, l.hScroll})
        if (bar) HiliteControl(bar, act ? 0 : 255);
    SetPort(saved);
    DrawAll(l);
}

void LSetDrawingMode(Boolean drawIt, ListHandle lh) {
    if (!lh) return;
    (*lh)->drawIt = drawIt != 0;
    // Turning drawing on repaints everything, as changes made while it was off reached only the
    // table. Callers can switch it off around many changes to get a single redraw.
    if (drawIt) {
        SetScrollBars(**lh);
        DrawAll(**lh);
    }
}

void LCellSize(Point cSize, ListHandle lh) {
    // A size of 0 is refused here, while LNew takes it as a request for the default.
    if (!lh || cSize.h <= 0 || cSize.v <= 0) return;
    (*lh)->cellSize = cSize;
    // Other cell sizes change how many rows and columns fit, so the first visible cell may now lie
    // too far down or right and is pinned again before the bars take their range from it.
    PinVisible(**lh);
    SetScrollBars(**lh);
    DrawAll(**lh);
}

// A cell in the list but scrolled away still gets its rectangle, outside the view; only a cell
// outside the list, or a null list, gives an empty one.
void LRect(Rect* cellRect, Cell theCell, ListHandle lh) {
    if (!cellRect) return;
    if (!lh || !InList(**lh, theCell)) {
        *cellRect = Rect{0, 0, 0, 0};
        return;
    }
    *cellRect = CellRect(**lh, theCell);
}
