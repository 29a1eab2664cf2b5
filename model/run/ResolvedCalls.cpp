// model/run/ResolvedCalls.cpp
#include "model/run/ResolvedCalls.h"

#include "blockcall/BlockMessages.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/HandlerTable.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/CodeLoads.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/worksheet/BlockCallChanges.h"
#include "toolbox/memory/MasterPointers.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "framework/core/CFastStack.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

uint64_t BlockCallEpoch() {
    // Each counter only grows, so their sum changes whenever one of them does; 1 more so
    // that it is never the 0 of an entry not yet worked out.
    return gBlockCallChanges + gMasterPointerChanges + gCodeLoads + 1;
}

namespace {

// What the resolved path leaves out of CallMod: nothing of it may be on for the call.
bool GeneralPathNeeded() {
    if (gShowBlockMessages || gReportOn || gTraceOn || !gSimulation) return true;
    if (gUseProfile && profile != nullptr) return true;
    CFastStack* stack = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
    return stack != nullptr && stack->numItems != 0;   // a stack's count is its own field
}

}  // namespace

void ResolvedCalls::Resolve(Call& call, CList* order, int32_t position, uint64_t epoch) {
    ++resolutions_;
    call = Call{epoch, static_cast<CWorkShtObj*>(order->NthItem(position)), nullptr, 0, 0, false};
    CWorkShtObj* obj = call.obj;
    // Only a plain library block: its subclasses have calls of their own.
    if (obj == nullptr || obj->KorvanGetClassInfo() != &CBlock::classCBlock) return;
    auto* block = static_cast<CBlock*>(obj);
    if (SIMULATE >= block->msgLimit) return;   // CallMod sends nothing; it says so itself
    Handle code = block->itsVocab != nullptr ? block->itsVocab->Res(kVocabMCOD) : nullptr;
    call.handles = code != nullptr && HandlerTableHolds(code, SIMULATE, block->itsVocab->codeLoad);
    call.code = call.handles ? arena::AddressOf(*code) : 0;
    call.context = block->ContextAddress();
    call.block = block;
}

void ResolvedCalls::SendSimulate(CList* order, int32_t count, CWorkShtObj** current) {
    if (static_cast<int32_t>(calls_.size()) != count) calls_.assign(static_cast<size_t>(count), Call{});
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t epoch = BlockCallEpoch();
        Call& call = calls_[static_cast<size_t>(i)];
        if (call.epoch != epoch) Resolve(call, order, i + 1, epoch);
        // The blocks a few calls ahead are on their way into the cache meanwhile.
        if (i + 2 < count) {
            const Call& ahead = calls_[static_cast<size_t>(i) + 2];
            if (ahead.block != nullptr) {
                __builtin_prefetch(ahead.block);
                __builtin_prefetch(reinterpret_cast<const void*>(static_cast<uintptr_t>(ahead.context)));
            }
        }
        *current = call.obj;
        if (call.obj == nullptr) continue;
        if (call.block != nullptr && !GeneralPathNeeded())
            CallSimulateResolved(call.block, call.code, call.context, call.handles);
        else
            call.obj->CallMod(SIMULATE, true, true);
    }
}
