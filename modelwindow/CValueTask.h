// modelwindow/CValueTask.h
#pragma once
// The undo task of one changed numeric cell of a data table. Made by the table after the
// change with the cell's old value; each Undo exchanges that value with the cell's
// present one, so that the same call redoes.
//
//     CValueTask* t = new CValueTask;
//     t->IValueTask(kUndoTyping, table, old, fresh, row, column);
//     document->Notify(t);
#include "framework/core/CTask.h"

// What a value task asks of the table whose cell it changed.
class ValueTaskTable {
public:
    virtual ~ValueTaskTable() = default;
    virtual double getValue(int32_t row, int32_t column) = 0;
    virtual void setValue(double value, int32_t row, int32_t column) = 0;
    // Shows the changed values, and only redraws the table.
    virtual void UpdateDT() = 0;
    virtual void RefreshTable() = 0;
};

constexpr int16_t kUndoCellValue = 32;

class CValueTask : public CTask {
    DECLARE_CLASS_INFO(CValueTask)
public:
    void IValueTask(int16_t aNameIndex, ValueTaskTable* aTable, double oldValue, double newValue, int32_t aRow,
                    int32_t aColumn);
    void Undo() override;

    ValueTaskTable* table;   // not owned
    int32_t row;
    int32_t column;
    double value;            // the value the cell does not have now
};
