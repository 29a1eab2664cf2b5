// dialogs/datatables/CDTDragTask.cpp
#include "dialogs/datatables/CDTDragTask.h"

#include <algorithm>
#include <cstring>

#include "dialogs/datatables/CDataTable.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Carries out two undoable changes to a data table: dragging a column edge, with a line that
// follows the mouse, and replacing one cell's text. Both keep an old and a new state and exchange
// them in Undo, so that the same code serves to go back and forth.
DEFINE_CLASS_INFO(CDTDragTask, CMouseTask)
DEFINE_CLASS_INFO(CDTCellTask, CTask)

namespace {
constexpr int32_t kMinColumnWidth = 3, kMaxColumnWidth = 150;
}

void CDTDragTask::IDTDragTask(int16_t index, CDataTable* aTable, int32_t aColumn, int32_t anOldWidth) {
    IMouseTask(index);
    table = aTable;
    paneWidth = aTable->width;
    paneHeight = aTable->height;
    column = aColumn;
    oldWidth = newWidth = anOldWidth;
}

// Drawing the same line twice in XOR mode removes it, so each call shows the line at x or takes it
// away.
void CDTDragTask::XorLine(int32_t x) {
    table->Prepare();
    PenMode(patXor);
    PenPat(&qd.gray);
    ForeColor(redColor);
    Point a{}, b{};
    LongPt la{table->frame.top, x}, lb{table->frame.top + paneHeight, x};
    table->FrameToQD(&la, &a);
    table->FrameToQD(&lb, &b);
    MoveTo(a.h, a.v);
    LineTo(b.h, b.v);
    PenNormal();
    ForeColor(blackColor);
}

void CDTDragTask::BeginTracking(LongPt* startPt) {
    lineX = startPt->h;
    XorLine(lineX);
}

void CDTDragTask::KeepTracking(LongPt* currPt, LongPt*, LongPt*) {
    // Without movement the line must stay; drawing it again would erase it.
    if (currPt->h == lineX) return;
    XorLine(lineX);
    lineX = currPt->h;
    XorLine(lineX);
}

void CDTDragTask::EndTracking(LongPt* currPt, LongPt*, LongPt* startPt) {
    if (lineX >= 0) XorLine(lineX);
    // From a width of 60, dragging 30 to the left gives 30, while dragging 200 to the right gives
    // 260, held to 150.
    newWidth = std::clamp(oldWidth + (currPt->h - startPt->h), kMinColumnWidth, kMaxColumnWidth);
    table->SetColumnWidth(column, newWidth);
}

void CDTDragTask::Undo() {
    table->SetColumnWidth(column, oldWidth);
    // After a change from 60 to 90, the first undo sets 60 and leaves 90 as the width for the next
    // call.
    std::swap(oldWidth, newWidth);
    CMouseTask::Undo();
}

// One cell's accepted edit.

void CDTCellTask::IDTCellText(CDataTable* aTable, ConstStr255Param before, ConstStr255Param after, int32_t aRow,
                              int32_t aCol) {
    ITask(kTaskString);
    table = aTable;
    // The length byte is copied with the text: at most 256 bytes, which a Str255 holds.
    std::memcpy(oldText, before, before[0] + 1u);
    std::memcpy(newText, after, after[0] + 1u);
    row = aRow;
    col = aCol;
}

void CDTCellTask::Undo() {
    // The old text goes into the table before the two are exchanged.
    table->setString(row, col, oldText);
    Str255 t;
    std::memcpy(t, oldText, sizeof t);
    std::memcpy(oldText, newText, sizeof t);
    std::memcpy(newText, t, sizeof t);
    table->refreshCell(row, col);
    CTask::Undo();
}
