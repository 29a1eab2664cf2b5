// modelwindow/CValueTask.cpp
#include "modelwindow/CValueTask.h"

// Keeps the value a cell does not have now and exchanges it with the cell's on each undo.
DEFINE_CLASS_INFO(CValueTask, CTask)

void CValueTask::IValueTask(int16_t aNameIndex, ValueTaskTable* aTable, double oldValue, double newValue,
                            int32_t aRow, int32_t aColumn) {
    ITask(aNameIndex);
    table = aTable;
    row = aRow;
    column = aColumn;
    value = oldValue;
    // Equal values (also two alike missing values) changed nothing to show.
    const bool same = oldValue == newValue || (oldValue != oldValue && newValue != newValue);
    if (same) table->RefreshTable();
    else table->UpdateDT();
}

void CValueTask::Undo() {
    // Read before the cell is overwritten: with 5 in the cell and 3 kept, the cell gets 3 and the
    // task keeps 5.
    const double present = table->getValue(row, column);
    table->setValue(value, row, column);
    value = present;
    table->UpdateDT();
    CTask::Undo();
}
