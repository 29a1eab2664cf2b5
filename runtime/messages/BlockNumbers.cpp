// runtime/messages/BlockNumbers.cpp
#include "runtime/messages/BlockNumbers.h"

#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/ErrorContext.h"

namespace runtime {

// Block numbers count from 0 while list positions count from 1, so number 0 reads item 1 and a
// list of 5 items has numbers 0 to 4. An entry emptied by deletion also comes back as null, so
// callers must test the result even for a number within the range.
CWorkShtObj* BlockObject(int32_t n) {
    // INT32_MAX is refused because n + 1 below would overflow a signed integer.
    if (gActiveModelWorkSht == nullptr || n < 0 || n == INT32_MAX) return nullptr;
    CKorvanArray* list = gActiveModelWorkSht->globalBlocks;
    if (list == nullptr || n + 1 > list->GetNumItems()) return nullptr;
    return static_cast<CWorkShtObj*>(list->NthItem(n + 1));
}

// Finds the parent by searching the global list for the address that the worksheet keeps in
// parentBlock. The entry handed back is the list's own, so a parent that is not listed gives null
// instead of an object without a usable block number.
CWorkShtObj* EnclosingHBlock(CWorkShtObj* obj) {
    if (obj == nullptr || obj->itsWorkSht == nullptr || obj->itsWorkSht->parentBlock == nullptr ||
        gActiveModelWorkSht == nullptr || gActiveModelWorkSht->globalBlocks == nullptr)
        return nullptr;
    // Inner worksheets share the model's global list, which holds their parent too.
    const void* parent = obj->itsWorkSht->parentBlock;
    CKorvanArray* list = gActiveModelWorkSht->globalBlocks;
    for (int32_t i = 1; i <= list->GetNumItems(); ++i)
        if (static_cast<const void*>(list->NthItem(i)) == parent) return static_cast<CWorkShtObj*>(list->NthItem(i));
    return nullptr;
}

// globalIndex counts from 1, so a parent with globalIndex 8 is block number 7.
int32_t EnclosingHBlockNumber(CWorkShtObj* obj) {
    CWorkShtObj* parent = EnclosingHBlock(obj);
    return parent != nullptr ? parent->globalIndex - 1 : -1;
}

}  // namespace runtime

int32_t getNumBlocks() {
    if (gActiveModelWorkSht == nullptr || gActiveModelWorkSht->globalBlocks == nullptr) return 0;
    CKorvanArray* list = gActiveModelWorkSht->globalBlocks;
    // Empty entries at the end of the list are dropped, but those between blocks still count. A
    // list holding a block, an empty entry, a block and an empty entry answers 3, and number 1
    // then names no object. Code that loops over the numbers must expect such gaps.
    int32_t n = list->GetNumItems();
    while (n > 0 && list->NthItem(n) == nullptr) --n;
    return n;
}

int32_t myBlockNumber() {
    CBlock* b = CurrentBlock();
    return b != nullptr ? b->globalIndex - 1 : -1;
}

int32_t MyLocalBlockNumber() {
    CBlock* b = CurrentBlock();
    return b != nullptr ? b->objIndex - 1 : -1;
}

// Unlike getNumBlocks, this does not trim empty entries at the end, so the last local number may
// name no object.
int32_t LocalNumBlocks() {
    CBlock* b = CurrentBlock();
    if (b == nullptr || b->itsWorkSht == nullptr || b->itsWorkSht->objects == nullptr) return 0;
    return b->itsWorkSht->objects->GetNumItems();
}

int32_t LocalNumBlocks2(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjLibraryBlock || obj->itsWorkSht == nullptr ||
        obj->itsWorkSht->objects == nullptr)
        return 0;
    return obj->itsWorkSht->objects->GetNumItems();
}

int32_t __LocalToGlobal(int32_t k) {
    CBlock* b = CurrentBlock();
    if (b == nullptr || b->itsWorkSht == nullptr || b->itsWorkSht->objects == nullptr) return -1;
    CKorvanArray* list = b->itsWorkSht->objects;
    // Testing k against the count before adding 1 keeps k + 1 from overflowing. With 4 entries, k
    // = 3 reads item 4, and an object there with globalIndex 10 answers 9.
    if (k < 0 || k >= list->GetNumItems()) return -1;
    auto* obj = static_cast<CWorkShtObj*>(list->NthItem(k + 1));
    return obj != nullptr ? obj->globalIndex - 1 : -1;
}

int32_t LocalToGlobal2(int32_t h, int32_t k) {
    CWorkShtObj* obj = runtime::BlockObject(h);
    // The kind must be known before the cast below, since Inner() is called on the object as a
    // CHBlock.
    if (obj == nullptr || obj->objKind != kObjHBlock) return -1;
    CWorkSht* inner = static_cast<CHBlock*>(obj)->Inner();
    if (inner == nullptr || inner->objects == nullptr || k < 0 || k >= inner->objects->GetNumItems()) return -1;
    auto* item = static_cast<CWorkShtObj*>(inner->objects->NthItem(k + 1));
    return item != nullptr ? item->globalIndex - 1 : -1;
}

// Outside block code the null current block passes through both helpers and comes out as -1.
int32_t GetEnclosingHBlockNum() { return runtime::EnclosingHBlockNumber(CurrentBlock()); }

int32_t GetEnclosingHBlockNum2(int32_t n) { return runtime::EnclosingHBlockNumber(runtime::BlockObject(n)); }

void OpenEnclosingHBlock() {
    if (CWorkShtObj* h = runtime::EnclosingHBlock(CurrentBlock())) h->OpenDialogBox(true);
}

void CloseEnclosingHBlock() {
    if (CWorkShtObj* h = runtime::EnclosingHBlock(CurrentBlock())) h->CloseDialogBox();
}

namespace {

// Restricts the numbered open and close calls to library blocks. GetEnclosingHBlockNum2 has no
// such test and answers for other kinds of object too.
CWorkShtObj* EnclosingOfLibraryBlock(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    return obj != nullptr && obj->objKind == kObjLibraryBlock ? runtime::EnclosingHBlock(obj) : nullptr;
}

}  // namespace

void OpenEnclosingHBlock2(int32_t n) {
    if (CWorkShtObj* h = EnclosingOfLibraryBlock(n)) h->OpenDialogBox(true);
}

void CloseEnclosingHBlock2(int32_t n) {
    if (CWorkShtObj* h = EnclosingOfLibraryBlock(n)) h->CloseDialogBox();
}
