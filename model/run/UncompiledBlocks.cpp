// model/run/UncompiledBlocks.cpp
// Whether a worksheet, with the worksheets nested in its hierarchical blocks, holds a
// block whose type has no compiled code this machine can run.
#include "framework/core/CKorvanArray.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/blocktypes/CVocab.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "shell/ByteOrder.h"
#include "toolbox/memory/Memory.h"

namespace {

bool IsHierarchical(CBlock* b) {
    return b->objKind == kObjHBlock || (b->itsVocab != nullptr && b->itsVocab->BlockKind() == parm::kHierarchical);
}

// The worksheet inside hierarchical block `h`: the one its inner blocks stand on. Every
// block of every level is in the model's global block array, so the array leads to it;
// null when the inner worksheet holds no block.
CWorkSht* InnerWorksheet(CBlock* h) {
    CKorvanArray* all = h->itsWorkSht != nullptr ? h->itsWorkSht->globalBlocks : nullptr;
    if (all == nullptr) return nullptr;
    for (int32_t i = 0; i < all->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(all->Slot(i));
        if (obj != nullptr && obj->itsWorkSht != nullptr &&
            reinterpret_cast<CWorkShtObj*>(obj->itsWorkSht->parentBlock) == h)
            return obj->itsWorkSht;
    }
    return nullptr;
}

// Code made for another machine, or none at all.
bool LacksUsableCode(CVocab* type) {
    Handle header = type->blockHeader;
    const uint8_t platforms =
        header != nullptr && GetHandleSize(header) > parm::kMachineFlags ? (*header)[parm::kMachineFlags] : 0;
    return (platforms & gMachineType) == 0 || type->Res(kVocabMCOD) == nullptr;
}

}  // namespace

Boolean AnyUncompiledBlocks(CWorkSht* ws) {
    if (ws == nullptr || ws->objects == nullptr) return false;
    for (int32_t i = 0; i < ws->objects->GetNumItems(); ++i) {
        auto* obj = static_cast<CWorkShtObj*>(ws->objects->Slot(i));
        if (!member(obj, CBlock)) continue;
        auto* b = static_cast<CBlock*>(obj);
        if (IsHierarchical(b)) {
            if (AnyUncompiledBlocks(InnerWorksheet(b))) return true;
        } else if (b->objKind != kObjControl && b->itsVocab != nullptr && LacksUsableCode(b->itsVocab)) {
            return true;
        }
    }
    return false;
}
