// dialogs/datatables/CDataTableTask.h
#pragma once
// The undo of cut, paste, clear and import: a copy of the block's dialog data as it was
// before the command, exchanged with the block's on undo and back on redo. An import also
// keeps the bytes it read, so that its redo writes them again into cells that live
// outside the dialog data instead of reading the file a second time.
#include "framework/core/CTask.h"
#include "toolbox/MacTypes.h"

class CDataTable;

class CDataTableTask : public CTask {
    DECLARE_CLASS_INFO(CDataTableTask)
public:
    // False for a table without a block and for a plot data table.
    Boolean IDataTableTask(int16_t index, CDataTable* aTable);
    void Undo() override;
    void Dispose() override;
    // The text an import read, with its delimiter and start cell (the task takes a copy).
    void KeepImport(Handle text, int16_t delimiterCode, int32_t top, int32_t left);

    CDataTable* table;
    Handle savedData;    // owned
    Handle importText;   // owned; the bytes an import read
    int16_t importDelimiter;
    int32_t importTop, importLeft;
};
