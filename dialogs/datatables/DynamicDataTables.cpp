// dialogs/datatables/DynamicDataTables.cpp
#include "dialogs/datatables/DynamicDataTables.h"

#include <algorithm>
#include <vector>

#include "dialogs/datatables/CKorvanDataTable.h"
#include "runtime/arrays/TableLinks.h"
#include "shell/PStringOps.h"

namespace {
// The list is built on first use and keeps tables in the order they registered. It holds plain
// pointers and owns none of them, so a table must be forgotten before it goes away.
std::vector<CKorvanDataTable*>& Open() {
    static std::vector<CKorvanDataTable*> tables;
    return tables;
}
OpenDataTables sTables;
}  // namespace

void RegisterBlockTable(CKorvanDataTable* table) { Open().push_back(table); }

void ForgetBlockTable(CKorvanDataTable* table) { std::erase(Open(), table); }

void ForEachOtherPaneOfItem(CKorvanDataTable* table, void (*visit)(CKorvanDataTable* other)) {
    // The loop runs over a copy, since a visit that registers or forgets a table would change the
    // list under the iterators.
    const std::vector<CKorvanDataTable*> tables = Open();
    for (CKorvanDataTable* t : tables)
        if (t != table && t->itsBlock == table->itsBlock && myCompare(t->itemName, table->itemName, 31, false))
            visit(t);
}

void ForEachTableOfItem(CBlock* block, ConstStr255Param name, const std::function<void(CKorvanDataTable*)>& visit) {
    const std::vector<CKorvanDataTable*> tables = Open();
    for (CKorvanDataTable* t : tables)
        if (t->itsBlock == block && myCompare(t->itemName, name, 31, false)) visit(t);
}

void OpenDataTables::DisposeDynamicDataTables(CBlock* block, int32_t arrayNumber) {
    // The block's own list has been unlinked by the run-time library already.
    if (block == nullptr) return;
    const std::vector<CKorvanDataTable*> tables = Open();
    for (CKorvanDataTable* t : tables) {
        // Array numbers are matched within one block; a table on a global array keeps it even if
        // the number is the same.
        if (t->itsBlock != block || t->globalArray || t->arrayNumber != arrayNumber) continue;
        t->Deselect();
        // Array 0 is the block's own dialog data. With the row count set to titleRows just the
        // title rows remain, and the cell size returns to 16 bytes for a text grid or 8 otherwise.
        t->SetArray(0, t->titleRows, t->numCols, t->tableKind == kTextGrid ? 16 : 8, false);
    }
}

void InstallDynamicDataTables() { SetDynamicTables(sTables); }
void RemoveDynamicDataTables() { ResetDynamicTables(); }
