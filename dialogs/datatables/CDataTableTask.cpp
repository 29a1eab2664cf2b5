// dialogs/datatables/CDataTableTask.cpp
#include "dialogs/datatables/CDataTableTask.h"

#include "dialogs/datatables/CDataTable.h"
#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "toolbox/memory/Memory.h"

#include <cstring>

// Keeps one copy of the block's dialog data and swaps it with the live contents on each Undo, so
// the same method serves both undo and redo. IDataTableTask takes the copy and must run before the
// command changes anything; KeepImport then adds the bytes of an import. Dispose releases both
// handles.
DEFINE_CLASS_INFO(CDataTableTask, CTask)

Boolean CDataTableTask::IDataTableTask(int16_t index, CDataTable* aTable) {
    table = aTable;
    if (aTable->tableKind == kPlotGrid || aTable->itsBlock == nullptr) return false;
    Handle data = aTable->itsBlock->DataHandle(0);
    if (data == nullptr) return false;   // a block without dialog data has nothing to keep
    TRY {
        savedData = data;
        if (HandToHand(&savedData) != noErr) {
            savedData = nullptr;
            Failure(memFullErr, 0);
        }
        ITask(index);
    } CATCH {
        if (aTable->supervisor != nullptr) aTable->supervisor->NotifyClean(nullptr);
    } ENDTRY
    return true;
}

// The old copy is released first, so a second call does not leak it. If the new copy cannot be
// made, importText stays null and a redo skips the rewriting of cells.
void CDataTableTask::KeepImport(Handle text, int16_t delimiterCode, int32_t top, int32_t left) {
    __ForgetHandle(importText);
    importText = text;
    if (HandToHand(&importText) != noErr) importText = nullptr;
    importDelimiter = delimiterCode;
    importTop = top;
    importLeft = left;
}

void CDataTableTask::Undo() {
    CBlock* block = table->itsBlock;
    const Boolean redoing = undone;
    if (block != nullptr && savedData != nullptr) {
        // The contents are exchanged, not the handles: block code and the block's data
        // records keep the address of handle 0.
        Handle current = block->DataHandle(0);
        if (current != nullptr) {
            // The live data is copied before it is resized or overwritten, so running out of
            // memory here leaves the block and savedData as they were. The copy becomes savedData
            // below, ready for the next swap.
            Handle before = current;
            if (HandToHand(&before) != noErr) Failure(memFullErr, 0);
            const Size n = GetHandleSize(savedData);
            if (GetHandleSize(current) != n) SetHandleSize(current, n);
            if (MemError() != noErr) {
                DisposeHandle(before);
                Failure(memFullErr, 0);
            }
            std::memcpy(*current, *savedData, n);
            DisposeHandle(savedData);
            savedData = before;
        }
    }
    // Cells outside the dialog data: a redone import writes the bytes it read at first.
    if (redoing && nameIndex == kTaskImport && importText != nullptr &&
        (table->arrayNumber != 0 || table->globalArray)) {
        const int32_t top = table->selTop, bottom = table->selBottom, left = table->selLeft, right = table->selRight;
        // The selection is borrowed to tell addData where to begin: it shrinks to the import's
        // start cell and gets the user's range back afterwards.
        table->selTop = table->selBottom = importTop;
        table->selLeft = table->selRight = importLeft;
        table->addData(importText, importDelimiter, 0, false);
        table->selTop = top;
        table->selBottom = bottom;
        table->selLeft = left;
        table->selRight = right;
    }
    table->Refresh();
    CTask::Undo();
}

void CDataTableTask::Dispose() {
    __ForgetHandle(savedData);
    __ForgetHandle(importText);
    CTask::Dispose();
}
