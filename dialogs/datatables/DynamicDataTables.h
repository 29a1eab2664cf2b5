// dialogs/datatables/DynamicDataTables.h
#pragma once
// The block tables that are open, so that a block's disposed dynamic array is let go by
// every table that shows it.
#include "runtime/arrays/DynamicTables.h"

class CKorvanDataTable;

void RegisterBlockTable(CKorvanDataTable* table);
void ForgetBlockTable(CKorvanDataTable* table);
// The open tables that show the same item of the same block as `table`, itself left out.
void ForEachOtherPaneOfItem(CKorvanDataTable* table, void (*visit)(CKorvanDataTable* other));

class OpenDataTables : public DynamicTables {
public:
    // Tables bound to the array go back to the block's dialog data with no data rows.
    void DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber) override;
};

void InstallDynamicDataTables();
void RemoveDynamicDataTables();
