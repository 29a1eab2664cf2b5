// runtime/messages/BlockKinds.cpp
#include "runtime/messages/BlockKinds.h"

#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CTextBlock.h"
#include "blockcall/ErrorContext.h"
#include "runtime/messages/BlockNumbers.h"

// Answers what kind of block a number refers to and where it lies, and sets the current block's
// optimizer flag. The two lookups go through BlockObject and give an empty string or zero when no
// object is found.
unsigned char* GetBlockType(unsigned char* dest, int32_t n) {
    if (dest == nullptr) return dest;
    dest[0] = 0;
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return dest;
    CVocab* vocab = static_cast<CBlock*>(obj)->itsVocab;
    if (vocab != nullptr) {
        Boolean star = false;
        vocab->GetBlockTypeString(dest, &star);
    }
    return dest;
}

int32_t GetBlockTypePosition(int32_t n, KORVAN_ARRAY_PARAMS(r)) {
    const runtime::ArrayArg R = KORVAN_ARRAY_ARG(r);
    // The frame is four 4-byte integers, hence 16 bytes.
    if (R.data == nullptr || R.byteSize < 16) {
        runtime::RaiseRuntimeError(kErrFrameArray);
        return 0;
    }
    // Without an active model worksheet the caller's frame keeps its old contents; an unknown
    // block number zeroes it.
    if (gActiveModelWorkSht == nullptr) return 0;
    int32_t* frame = R.Longs();
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr) {
        frame[0] = frame[1] = frame[2] = frame[3] = 0;
        return 0;
    }
    frame[0] = obj->modWhere.top;
    frame[1] = obj->modWhere.left;
    frame[2] = obj->modWhere.bottom;
    frame[3] = obj->modWhere.right;
    if (obj->objKind == kObjHBlock) return kFrameHBlock;
    if (obj->objKind == kObjLibraryBlock || obj->objKind == kObjControl) return kFrameBlock;
    if (member(obj, CTextBlock)) return kFrameText;
    return kFrameOther;
}

void MakeOptimizerBlock(int32_t flag) {
    // Any nonzero flag is stored as 1; without a current block nothing happens.
    if (CBlock* b = CurrentBlock()) b->optimizer = flag != 0 ? 1 : 0;
}
