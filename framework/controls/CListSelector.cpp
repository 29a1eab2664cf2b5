// framework/controls/CListSelector.cpp
#include "framework/controls/CListSelector.h"

#include "framework/controls/CGridSelector.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/ShellForWindows.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Turns clicks and drags on a column of equally high rows into calls of the selection hooks, and
// draws the rows, grid and highlights. Rows count from 1, and 0 means no row. FindItem maps a
// point to a row and FindItemBox maps a row to its rectangle. AddSelection and RemoveSelection
// change the stored state and the highlight together, while DoClick follows the mouse and either
// widens the range through ExtendRange or hands over to DoDragList.
DEFINE_CLASS_INFO(CListSelector, CPanorama)

namespace {

constexpr int16_t kUnitWidth = 15;   // the horizontal scale
constexpr double kMaxSlope = 0.5;    // more sideways than this starts a drag

}  // namespace

void CListSelector::IListSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                                  SizingOption aHSizing, SizingOption aVSizing, int16_t, Boolean aGridOn,
                                  int16_t aRowWidth, int16_t aRowHeight, int16_t aCommandBase,
                                  Boolean aChangeOnEveryClick, Boolean aDoubleClickNeedsOption) {
    // The width is passed in whole horizontal units, so 200 pixels become 13, and the height
    // starts at 0 because there are no rows yet.
    IPanorama(anEnclosure, aSupervisor, static_cast<int16_t>(aRowWidth / kUnitWidth), 0, aHEncl, aVEncl, aHSizing,
              aVSizing, true, false);
    commandBase = aCommandBase;
    SetWantsClicks(true);
    gridOn = aGridOn;
    numItems = 0;
    rowWidth = aRowWidth;
    rowHeight = aRowHeight;
    redrawAllOnResize = false;
    SetScales(kUnitWidth, rowHeight);
    changeOnEveryClick = aChangeOnEveryClick;
    doubleClickNeedsOption = aDoubleClickNeedsOption;
}

Boolean CListSelector::IsSelected(int16_t) { return false; }
void CListSelector::SelectItem(int16_t) {}
void CListSelector::UnselectItem(int16_t) {}
void CListSelector::DrawItem(int16_t, Rect*) {}
void CListSelector::DoDoubleClick() {}
void CListSelector::DoDragList(Point, int16_t) {}
void CListSelector::SetGridOn(Boolean on) { gridOn = on; }

void CListSelector::ChangeSelection(int16_t item) {
    // The old selection goes first, including the item itself if it was selected. A click that
    // hits no row passes 0, so the selection hooks must cope with that number; HiliteItem ignores
    // it.
    for (int16_t i = 1; i <= numItems; ++i)
        if (IsSelected(i)) {
            UnselectItem(i);
            HiliteItem(i, kHiliteOff);
        }
    AddSelection(item);
}

void CListSelector::AddSelection(int16_t item) {
    // A row already selected is left alone, so its highlight is not applied a second time.
    if (IsSelected(item)) return;
    SelectItem(item);
    HiliteItem(item, kHiliteOn);
}

void CListSelector::RemoveSelection(int16_t item) {
    if (!IsSelected(item)) return;
    UnselectItem(item);
    HiliteItem(item, kHiliteOff);
}

void CListSelector::InvertSelection(int16_t item) {
    if (IsSelected(item))
        RemoveSelection(item);
    else
        AddSelection(item);
}

Boolean CListSelector::AnySelected() {
    for (int16_t i = 1; i <= numItems; ++i)
        if (IsSelected(i)) return true;
    return false;
}

void CListSelector::SelectAll() {
    for (int16_t i = 1; i <= numItems; ++i) SelectItem(i);
    // The loop changes only the stored state; the redraw brings the highlights, since Draw
    // highlights the selected rows.
    Refresh();
}

void CListSelector::UnselectAll() {
    for (int16_t i = 1; i <= numItems; ++i) UnselectItem(i);
    Refresh();
}

int16_t CListSelector::FindItem(const LongPt* framePt) {
    // With rows 16 high, v from 17 to 32 gives row 2. The horizontal position plays no part, and
    // the range is checked before the result is narrowed to 16 bits.
    const int32_t item = (framePt->v - 1) / rowHeight + 1;
    return item >= 1 && item <= numItems ? static_cast<int16_t>(item) : 0;
}

void CListSelector::FindItemBox(int16_t item, Rect* box) {
    // With the grid on, the box leaves out the line at its right and bottom. Row 3 at a height of
    // 16 spans 32 to 47, and DrawGrid puts its line at 47.
    const int16_t line = gridOn ? 1 : 0;
    box->left = 0;
    box->top = static_cast<int16_t>(rowHeight * (item - 1));
    box->right = static_cast<int16_t>(rowWidth - line);
    box->bottom = static_cast<int16_t>(box->top + rowHeight - line);
}

void CListSelector::HiliteItem(int16_t item, int16_t state) {
    if (!IsVisible() || item == 0) return;
    Prepare();
    Rect box;
    FindItemBox(item, &box);
    InvertOrFlashBox(&box, state);
}

Boolean CListSelector::HitSamePart(Point pointA, Point pointB) {
    LongPt a, b;
    WindToFrame(pointA, &a);
    WindToFrame(pointB, &b);
    // Two points that both miss the rows give 0 and so count as the same part.
    return FindItem(&a) == FindItem(&b);
}

void CListSelector::DrawGrid() {
    const int32_t bottom = static_cast<int32_t>(numItems) * rowHeight - 1;
    for (int32_t y = rowHeight - 1; y <= bottom; y += rowHeight) {
        MoveTo(0, static_cast<int16_t>(y));
        LineTo(rowWidth, static_cast<int16_t>(y));
    }
    MoveTo(static_cast<int16_t>(rowWidth - 1), 0);
    LineTo(static_cast<int16_t>(rowWidth - 1), static_cast<int16_t>(bottom));
}

void CListSelector::Draw(Rect* area) {
    ForeColor(blackColor);
    BackColor(whiteColor);
    if (gridOn) DrawGrid();
    for (int16_t i = 1; i <= numItems; ++i) {
        Rect box, common;
        FindItemBox(i, &box);
        // Rows outside the area to be drawn are skipped.
        if (!SectRect(&box, area, &common)) continue;
        DrawItem(i, &box);
        // The highlight goes on top of the finished row, and is left out on paper.
        if (!printing && IsSelected(i)) HiliteItem(i, kHiliteOn);
    }
    TheShellForViews().SetCursor(&qd.arrow);
    if (printing)
        BackColor(whiteColor);
    else
        TheShellForWindows().SetSystemBackground();
}

// Rows that join the range are added and rows that leave it are inverted. With the anchor at 3,
// going from 5 to 7 adds 6 and 7, and going back to 5 inverts 7 and 6. When last equals current
// nothing changes.
void CListSelector::ExtendRange(int16_t anchor, int16_t last, int16_t current) {
    if (current >= anchor) {
        if (current > last)
            for (int16_t i = static_cast<int16_t>(last + 1); i <= current; ++i) AddSelection(i);
        if (current < last)
            for (int16_t i = last; i >= current + 1; --i) InvertSelection(i);
    }
    if (current <= anchor) {
        if (current < last)
            for (int16_t i = static_cast<int16_t>(last - 1); i >= current; --i) AddSelection(i);
        if (current > last)
            for (int16_t i = last; i <= current - 1; ++i) InvertSelection(i);
    }
}

void CListSelector::DoClick(Point hitPt, int16_t modifierKeys, int32_t) {
    LongPt framePt;
    QDToLongPt(hitPt, &framePt);
    const int16_t anchor = FindItem(&framePt);

    if (modifierKeys & shiftKey) {
        InvertSelection(anchor);
    } else if (gClicks == 2) {
        if (!doubleClickNeedsOption || (modifierKeys & optionKey)) DoDoubleClick();
    } else if (changeOnEveryClick || !IsSelected(anchor)) {
        // A plain click on a selected row keeps a multiple selection, so it can be dragged.
        ChangeSelection(anchor);
    }
    // Sent once the selection has changed, and also for a click that hit no row, with 0 as the
    // item.
    if (supervisor != nullptr) supervisor->DoCommand(SelectorCommand(commandBase, anchor));

    // The command may have led to another view being prepared, and GetMouse answers in the current
    // port's coordinates.
    Prepare();
    if (anchor == 0) return;
    // The way the mouse goes is judged from the press: where it has moved on before the
    // first look (its moves waited behind the press), that move's slope decides, not the
    // stillness after it, which would take the row it reached into the range.
    int16_t last = anchor, current = anchor;
    Point previous = hitPt, mouse = hitPt;
    while (StillDown()) {
        // The 0.1 keeps the divisor from being 0, as the moves are whole pixels. Moving 3 sideways
        // and 0 down gives 30 and starts a drag; 3 sideways and 10 down gives about 0.3 and widens
        // the range.
        const double slope = (mouse.h - previous.h) / ((mouse.v - previous.v) + 0.1);
        if (slope < -kMaxSlope || slope > kMaxSlope) {
            DoDragList(mouse, current);
            return;
        }
        ExtendRange(anchor, last, current);
        last = current;
        previous = mouse;
        GetMouse(&mouse);
        LongPt at;
        QDToLongPt(mouse, &at);
        current = FindItem(&at);
        // Beyond the rows the range runs to the first row when the mouse is above the top,
        // otherwise to the last.
        if (current == 0) current = mouse.v < 0 ? 1 : numItems;
        LongPt scrollAt{at.v, 5};   // vertical scrolling only
        AutoScroll(scrollAt);
    }
}

void CListSelector::MakeSelectedRgn(RgnHandle rgn, Rect* bounds) {
    if (rgn == nullptr) return;
    Prepare();
    LongRect aperture;
    GetAperture(&aperture);
    const int32_t w = aperture.right - aperture.left;
    // Until CloseRgn, the frames are collected into the region instead of being drawn. The caller
    // must have allocated rgn; without selected rows it ends up empty.
    OpenRgn();
    for (int16_t i = 1; i <= numItems; ++i) {
        if (!IsSelected(i)) continue;
        Rect box;
        FindItemBox(i, &box);
        InsetRect(&box, 2, 2);
        LongRect r;
        QDToLongRect(&box, &r);
        // The outline takes the width of the visible part, not that of the row.
        r.right = r.left + w;
        Rect q;
        FrameToQDR(&r, &q);
        FrameRect(&q);
    }
    CloseRgn(rgn);
    *bounds = (**rgn).rgnBBox;
}
