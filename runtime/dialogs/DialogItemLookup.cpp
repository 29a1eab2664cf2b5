// runtime/dialogs/DialogItemLookup.cpp
#include "runtime/dialogs/DialogItemLookup.h"

#include "blockcall/ErrorContext.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "runtime/messages/BlockNumbers.h"
#include "toolbox/resources/Resources.h"

namespace runtime {

// Finds the library block a dialog function works on, by number or as the running one, and looks a
// name up in its block type's item table. Both block finders give null for a block without a block
// type, and the lookup accepts null, so their result can be passed straight on.
CBlock* LibraryBlock(int32_t n) {
    CWorkShtObj* obj = BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return nullptr;
    auto* b = static_cast<CBlock*>(obj);
    return b->itsVocab != nullptr ? b : nullptr;
}

CBlock* RunningLibraryBlock() {
    CBlock* b = CurrentBlock();
    return b != nullptr && b->objKind == kObjLibraryBlock && b->itsVocab != nullptr ? b : nullptr;
}

// A null block, an empty name and an unknown name all give the default reference, whose kind is
// -1.
DialogItemRef FindDialogItem(CBlock* block, ConstStr255Param name) {
    DialogItemRef ref;
    if (block == nullptr || block->itsVocab == nullptr || name == nullptr || name[0] == 0) return ref;
    Handle msta = block->itsVocab->Res(kVocabMSTA);
    // A purged resource keeps its handle but loses its contents, so it is loaded again before the
    // table is read.
    if (msta != nullptr && *msta == nullptr) LoadResource(msta);
    if (msta == nullptr || *msta == nullptr) return ref;
    const unsigned char* record = nullptr;
    int32_t offset = 0;
    int16_t number = 0, position = 0;
    const int16_t kind = GetMstaNameOffset(msta, name, &record, &offset, &number, &position);
    if (kind < 0) return ref;
    ref.kind = kind;
    ref.number = number;
    return ref;
}

}  // namespace runtime
