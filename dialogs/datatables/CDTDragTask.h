// dialogs/datatables/CDTDragTask.h
#pragma once
// The mouse tasks of a data table: dragging a column's right edge to a new width (undo
// and redo alternate the widths), and the undo of one text cell's accepted edit. A range of
// cells is tracked by the selection task.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CDataTable;

class CDTDragTask : public CMouseTask {
    DECLARE_CLASS_INFO(CDTDragTask)
public:
    void IDTDragTask(int16_t index, CDataTable* aTable, int32_t aColumn, int32_t anOldWidth);
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CDataTable* table;
    int16_t paneWidth, paneHeight;
    int32_t column;
    int32_t oldWidth, newWidth;

private:
    void XorLine(int32_t x);
    int32_t lineX = -1;
};

// The undo of one accepted cell of a text table: the old and new text of (row, column).
// A numeric cell's undo is the value task.
class CDTCellTask : public CTask {
    DECLARE_CLASS_INFO(CDTCellTask)
public:
    void IDTCellText(CDataTable* aTable, ConstStr255Param before, ConstStr255Param after, int32_t row, int32_t col);
    void Undo() override;

    CDataTable* table;
    Str255 oldText, newText;
    int32_t row, col;
};
