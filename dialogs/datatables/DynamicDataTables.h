// dialogs/datatables/DynamicDataTables.h
#pragma once
// The block tables that are open, so that a block's disposed dynamic array is let go by
// every table that shows it.
#include <functional>

#include "runtime/arrays/DynamicTables.h"
#include "toolbox/MacTypes.h"

class CKorvanDataTable;

void RegisterBlockTable(CKorvanDataTable* table);
void ForgetBlockTable(CKorvanDataTable* table);
// The open tables that show the same item of the same block as `table`, itself left out.
void ForEachOtherPaneOfItem(CKorvanDataTable* table, void (*visit)(CKorvanDataTable* other));
// The open tables of the block's item called `name` (up to 31 characters, without regard
// to case).
void ForEachTableOfItem(CBlock* block, ConstStr255Param name, const std::function<void(CKorvanDataTable*)>& visit);

class OpenDataTables : public DynamicTables {
public:
    // Tables bound to the array go back to the block's dialog data with no data rows.
    void DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber) override;
};

void InstallDynamicDataTables();
void RemoveDynamicDataTables();
