// toolbox/lists/Lists.h
#pragma once
// The List Manager: a scrolling grid of text cells in a window, with single, extended
// (shift) and disjoint (command) selection, double-click answers and a vertical and/or
// horizontal scroll bar outside the list's rectangle.
#include "toolbox/controls/Controls.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace lists {
struct ListData;
}

using Cell = Point;             // h = column, v = row, both from 0
using ListBounds = Rect;        // in cells: left/top the first, right/bottom one past the last

// Selection flags (selFlags).
enum : SInt8 {
    lOnlyOne = static_cast<SInt8>(0x80),   // at most one cell selected
    lNoDisjoint = 0x20,                     // command-clicks act as plain clicks
};

struct ListRec {
    Rect rView;                 // the cells' rectangle in the port, scroll bars outside it
    GrafPtr port;
    Point indent;               // where a cell's text starts inside its rectangle
    Point cellSize;
    Rect visible;               // the cells in view: left/top first, right/bottom one past
    ControlHandle vScroll;      // null when the list has none
    ControlHandle hScroll;
    SInt8 selFlags;
    Boolean lActive;
    Boolean drawIt;             // LSetDrawingMode
    uint32_t clikTime;          // ticks of the last click in a cell
    Point clikLoc;
    Cell lastClick;             // the last cell clicked, or (-1, -1)
    intptr_t refCon;
    Rect dataBounds;
    lists::ListData* data;      // the cells' contents and selection
};
using ListPtr = ListRec*;
using ListHandle = ListRec**;

// A null handle when memory runs out or the arguments make no list (dataBounds reversed,
// a cell size below zero). A cell size of zero takes the width of the view divided among
// the columns (at least 1) and the height of a line of the port's font. hasGrow keeps the
// scroll bars clear of a size box at the view's bottom right corner.
ListHandle LNew(const Rect* rView, const ListBounds* dataBounds, Point cSize, int16_t theProc,
                WindowPtr theWindow, Boolean drawIt, Boolean hasGrow, Boolean scrollHoriz,
                Boolean scrollVert);
void LDispose(ListHandle lHandle);

// Rows and columns are inserted before rowNum / colNum (clamped into the list); the answer
// is the first one added. LDelRow with count 0 deletes every row.
int16_t LAddRow(int16_t count, int16_t rowNum, ListHandle lHandle);
void LDelRow(int16_t count, int16_t rowNum, ListHandle lHandle);
int16_t LAddColumn(int16_t count, int16_t colNum, ListHandle lHandle);

// Cells outside dataBounds are ignored. LGetCell copies at most *dataLen bytes and sets
// *dataLen to the number copied (0 for a cell outside the list).
void LSetCell(const void* dataPtr, int16_t dataLen, Cell theCell, ListHandle lHandle);
void LGetCell(void* dataPtr, int16_t* dataLen, Cell theCell, ListHandle lHandle);

void LSetSelect(Boolean setIt, Cell theCell, ListHandle lHandle);
// next false: whether theCell is selected. next true: the first selected cell at or after
// theCell, row by row, written back into theCell; false when there is none.
Boolean LGetSelect(Boolean next, Cell* theCell, ListHandle lHandle);

// A mouse-down at a local point: tracks the scroll bars, or selects cells while the button
// is held (plain: the one cell; shift: the range from the last click; command: toggles).
// True when the click was the second of a double-click on the same cell.
Boolean LClick(Point pt, EventModifiers modifiers, ListHandle lHandle);
Cell LLastClick(ListHandle lHandle);

void LDraw(Cell theCell, ListHandle lHandle);
void LUpdate(RgnHandle theRgn, ListHandle lHandle);
void LScroll(int16_t dCols, int16_t dRows, ListHandle lHandle);
// Scrolls the first selected cell to the top left of the view when it is not in view.
void LAutoScroll(ListHandle lHandle);
void LActivate(Boolean act, ListHandle lHandle);
void LSetDrawingMode(Boolean drawIt, ListHandle lHandle);
void LCellSize(Point cSize, ListHandle lHandle);
// The cell's rectangle in the port (outside the view when scrolled away); empty for a cell
// outside the list.
void LRect(Rect* cellRect, Cell theCell, ListHandle lHandle);
