// dialogs/ItemMessage.cpp
#include "dialogs/ItemMessage.h"

#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"

unsigned char* DialogValueAt(CBlock* block, int32_t offset, int32_t bytes) {
    // A negative count is refused here and never reaches ItemValue.
    if (bytes < 0) return nullptr;
    return reinterpret_cast<unsigned char*>(ItemValue(block, offset, bytes));
}

void MarkWorksheetChanged(CBlock* block) {
    // A null block or one without a worksheet is passed over.
    if (block != nullptr && block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
}
