// model/run/ContextOrder.cpp
#include "model/run/ContextOrder.h"

#include <vector>

#include "framework/core/CList.h"
#include "machine/KeptInPlace.h"
#include "machine/Machine.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/PrefetchBlock.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/run/OrderItems.h"

void LayContextsInOrder(CList* order, int32_t count) {
    if (order == nullptr || count < kLargeStep) return;
    // A run started from block code: the code under way holds its context's address in its
    // registers and frames, and so may the code that called it.
    if (machine::Machine::Get().RunsBlockCode()) return;
    std::vector<CBlock*> blocks;
    std::vector<Handle> contexts;
    blocks.reserve(static_cast<size_t>(count));
    contexts.reserve(static_cast<size_t>(count));
    // Mostly they lie so already, from the run before: that is found out with a look at
    // each context's address and nothing written.
    bool together = true;
    Ptr end = nullptr;
    // Each block of a large model comes from memory: asked for some blocks ahead.
    BlockDataAhead ahead([order, count](int32_t k) { return k <= count ? OrderItem(order, k) : nullptr; },
                         &PrefetchBlockForContext);
    for (int32_t position = 1; position <= count; ++position) {
        ahead.Ahead(position);
        auto* obj = OrderItem(order, position);
        // Only a plain library block: the resolved calls make no other.
        if (obj == nullptr || obj->KorvanGetClassInfo() != &CBlock::classCBlock) continue;
        auto* block = static_cast<CBlock*>(obj);
        Handle h = block->DataHandle(0);
        // One whose address went where the move would not follow it (a DLL, another block's array).
        if (h == nullptr || *h == nullptr || machine::KeptInPlace(arena::AddressOf(*h))) continue;
        together = together && (end == nullptr || *h == end);
        // The next block's contents begin a whole block (header and contents) further on.
        end = *h + reinterpret_cast<const arena::Header*>(*h - arena::kHeaderSize)->total;
        blocks.push_back(block);
        contexts.push_back(h);
    }
    if (together) return;
    std::vector<SignedByte> states;
    std::vector<Ptr> before;
    for (Handle h : contexts) {
        states.push_back(HGetState(h));
        before.push_back(*h);
    }
    for (Handle h : contexts) HUnlock(h);
    const bool moved = MoveHandlesTogether(contexts.data(), contexts.size());
    for (size_t i = 0; i < contexts.size(); ++i) HSetState(contexts[i], states[i]);
    if (!moved) return;
    for (size_t i = 0; i < blocks.size(); ++i) {
        Ptr now = *contexts[i];
        if (now == before[i] || blocks[i]->numVars < 1 || GetHandleSize(contexts[i]) < kData0Fixed + 8) continue;
        // Variable 0's (address, size) pair is the context's own address, as loading wrote it.
        if (static_cast<uint32_t>(parm::Get32(now, kData0Fixed)) == arena::AddressOf(before[i]))
            parm::Put32(now, kData0Fixed, static_cast<int32_t>(arena::AddressOf(now)));
    }
}
