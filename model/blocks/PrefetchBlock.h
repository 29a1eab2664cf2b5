// model/blocks/PrefetchBlock.h
#pragma once
// A pass that sends a message to each block of a large model in turn reads a few fields of
// each, spread over the object, and every one of them comes from memory: the pass asks for
// those lines some blocks ahead, so that they are on their way while it sends the message
// to the blocks before.
#include <cstddef>

#include <initializer_list>

#include "model/blocks/CBlock.h"
#include "toolbox/memory/Arena.h"

// CBlock is not a standard-layout class, but its fields lie where offsetof says: only their
// addresses are asked for here, never read through.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

// Asks for the line holding the byte at `p`. Asking for a line reads nothing and never fails.
// An instruction of our own: GCC leaves __builtin_prefetch out of a pass whose list it reads
// in line (the order's slots), and the pass then waits for every block in turn.
inline void PrefetchLine(const void* p) { __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p))); }

// Asks for the lines of `obj` holding the bytes at `offsets`, whatever object `obj` is; an
// empty slot has no lines, and an offset from no object is not an address at all.
inline void PrefetchBlockLines(const CWorkShtObj* obj, std::initializer_list<size_t> offsets) {
    if (obj == nullptr) return;
    const char* const at = reinterpret_cast<const char*>(obj);
    for (const size_t offset : offsets) PrefetchLine(at + offset);
}

// The lines of `obj` that a message call reads (CallMod): its class and kind, its code and
// the call's own fields, its run flags and data handles, the context address it last worked
// out (which lies between those and its clients); and its clients and open dialog, which
// updating its tables after the call reads. No two fields asked for lie a line apart, so
// every line between is asked for too.
inline void PrefetchBlockForMessage(const CWorkShtObj* obj) {
    PrefetchBlockLines(obj, {0, offsetof(CBlock, itsVocab), offsetof(CBlock, dataHandles),
                             offsetof(CBlock, serverList), offsetof(CBlock, openDoc) + sizeof(CObject*) - 1});
}

// The lines of `obj` that updating its tables reads (UpdateAllTables): its class, its clients
// and its open dialog. Fewer than a message call reads: a pass that asks for no more than it
// reads leaves the memory's bandwidth to the lines it needs.
inline void PrefetchBlockForTables(const CWorkShtObj* obj) {
    PrefetchBlockLines(obj, {0, offsetof(CBlock, serverList), offsetof(CBlock, openDoc) + sizeof(CObject*) - 1});
}

// The lines of `obj` that loading, releasing and cleaning its code's data read (LoadMod,
// UnloadMod, CleanMod): its class and kind, its code, its load count and call flags, and its
// data handles. Fewer than a message call reads.
inline void PrefetchBlockForLoad(const CWorkShtObj* obj) {
    PrefetchBlockLines(obj, {0, offsetof(CBlock, itsVocab), offsetof(CBlock, dataHandles) + sizeof(Handle) - 1});
}

// The lines of `obj` that laying its context in order reads: its class and its data handles.
inline void PrefetchBlockForContext(const CWorkShtObj* obj) {
    PrefetchBlockLines(obj, {0, offsetof(CBlock, numVars), offsetof(CBlock, dataHandles) + sizeof(Handle) - 1});
}

// A block's data handles lie two dependent lines past the block (the master pointer of its
// list of handles, then the list), its context's master pointer a third and its context a
// fourth: a pass that follows them for block after block of a large model (to work out the
// context's address, to read or write the context, or each data handle's state) asks for each
// line in a stage of its own, nearer than the one before, which by then brought the line it
// reads. `at(k)` is the pass's object at position k, null past its end; `lines` asks for the
// block's own lines that the pass reads; `context`, whether it reads the context itself. The
// pass calls Ahead at each position, one after another; each block's class is looked at once,
// in the first stage that follows a pointer of the block's: only a plain library block's lines
// are asked for, the fields read being a CBlock's.
template <class At>
class BlockDataAhead {
public:
    BlockDataAhead(At at, void (*lines)(const CWorkShtObj*), bool context = true)
        : at_(at), lines_(lines), context_(context) {}

    void Ahead(int32_t i) {
        if (const CWorkShtObj* obj = at_(i + kBlockAhead)) lines_(obj);
        const CBlock* b = Kept(i + kListPointerAhead) = BlockAt(i + kListPointerAhead);
        if (b != nullptr && b->dataHandles != nullptr) PrefetchLine(b->dataHandles);
        if (b = Kept(i + kListAhead); b != nullptr && b->dataHandles != nullptr && *b->dataHandles != nullptr)
            PrefetchLine(*b->dataHandles);
        if (b = Kept(i + kContextPointerAhead); b != nullptr)
            if (const Handle h = b->DataHandle(0)) PrefetchLine(h);
        if (b = Kept(i + kContextAhead); context_ && b != nullptr)
            if (const Handle h = b->DataHandle(0); h != nullptr && *h != nullptr) PrefetchLine(*h - arena::kHeaderSize);
    }

private:
    static constexpr int32_t kBlockAhead = 16, kListPointerAhead = 12, kListAhead = 8, kContextPointerAhead = 4,
                             kContextAhead = 2;
    // The blocks from kListPointerAhead to kContextAhead positions ahead, by position.
    static constexpr int32_t kKept = 16;
    static_assert(kKept > kListPointerAhead - kContextAhead && (kKept & (kKept - 1)) == 0);

    const CBlock*& Kept(int32_t k) { return blocks_[k & (kKept - 1)]; }
    // The plain library block at position k, else null.
    const CBlock* BlockAt(int32_t k) {
        const CWorkShtObj* obj = at_(k);
        return obj != nullptr && obj->KorvanGetClassInfo() == &CBlock::classCBlock ? static_cast<const CBlock*>(obj)
                                                                                  : nullptr;
    }

    At at_;
    void (*lines_)(const CWorkShtObj*);
    bool context_;
    const CBlock* blocks_[kKept] = {};
};

#pragma GCC diagnostic pop
