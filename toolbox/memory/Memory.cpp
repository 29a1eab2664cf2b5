// toolbox/memory/Memory.cpp
#include "toolbox/memory/Memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/memory/Arena.h"
#include "toolbox/memory/MasterPointers.h"

// Serves relocatable handles and fixed pointers out of the arena, keeping the outcome of the
// latest call that records one for MemError. A handle is the address of a slot in a master-pointer
// table; the slot holds the block's current address, and a parallel flag byte says whether the
// slot is live, locked, purgeable or a resource. Calls that take a handle check it through SlotOf
// first, and allocations and resizes go through WithRetries, which may empty purgeable handles and
// run the grow-zone procedure. So an address read out of an unlocked handle may be stale after
// such a call, and code here reads the handle again afterwards.
uint64_t gMasterPointerChanges = 0;
uint64_t gAddressChanges = 1;

namespace {

// Called wherever a handle's existing address is replaced or dropped, so both counters move
// together. Filling a brand-new handle is not counted, since nobody can hold an older address for
// it.
void MasterPointersChanged() {
    ++gMasterPointerChanges;
    ++gAddressChanges;
}

// Master pointers live in the arena's first reserved stretch, 8 bytes each, so a handle
// is a 32-bit address that block code can follow with two 32-bit loads.
// Per-slot flags are kept beside the table on the host side.
constexpr uint8_t kSlotInUse = 0x01;
constexpr uint8_t kSlotMask = 0xE0;     // the locked, purgeable and resource bits

// The single shared state of the handle calls. Slots at or above used have never been handed out,
// so they have no flag byte and their table entries are not read.
struct MemoryState {
    OSErr lastError = noErr;
    Ptr* table = nullptr;
    uint32_t capacity = 0;               // slots in the stretch
    uint32_t used = 0;                   // slots ever handed out
    // One byte per slot ever handed out, so its size equals used. It can reallocate when a slot is
    // added, so a pointer into it must not be kept across a call that may make a handle.
    std::vector<uint8_t> flags;
    // Indices below used whose handles were disposed; their flag byte is 0 until NewSlot takes
    // them again.
    std::vector<uint32_t> freeSlots;
    GrowZoneProcPtr growZone = nullptr;
    // What GZSaveHnd answers: the handle being resized or refilled while the grow-zone procedure
    // runs, null when the allocation is for a new block.
    Handle gzSave = nullptr;
};

MemoryState* gMemory = nullptr;   // set once the state is made: every handle call reads it

// Runs on the first call of M(), not at program start, so the order in which static objects are
// made does not matter. The table is laid over reserved stretch 0, and gMemory is set last, once
// table and capacity are filled in.
MemoryState& MakeMemory() {
    static MemoryState m;
    const arena::Stretch st = arena::ReservedStretch(0);
    m.table = reinterpret_cast<Ptr*>(uintptr_t{st.base});
    m.capacity = st.size / sizeof(Ptr);
    gMemory = &m;
    return m;
}

inline MemoryState& M() { return gMemory != nullptr ? *gMemory : MakeMemory(); }

OSErr SetErr(OSErr e) {
    M().lastError = e;
    return e;
}

// The slot index of a handle, or -1 when it is not a live handle.
int64_t SlotOf(Handle h) {
    MemoryState& m = M();
    const auto a = reinterpret_cast<uintptr_t>(h);
    const auto t = reinterpret_cast<uintptr_t>(m.table);
    // The comparison comes first because the subtraction is unsigned and would wrap for an address
    // below the table.
    if (a < t || (a - t) % sizeof(Ptr) != 0) return -1;
    const uint64_t i = (a - t) / sizeof(Ptr);
    if (i >= m.used || !(m.flags[i] & kSlotInUse)) return -1;
    return static_cast<int64_t>(i);
}

// A live handle's flags, or null when it is not a live handle: the slot is found once.
uint8_t* LiveFlags(Handle h) {
    const int64_t i = SlotOf(h);
    return i < 0 ? nullptr : &M().flags[static_cast<size_t>(i)];
}

bool Locked(const uint8_t* flags) {
    // kHandleLockedBit is a signed byte holding -128; the cast turns it back into 0x80 to match
    // the unsigned flags.
    return (*flags & static_cast<uint8_t>(kHandleLockedBit)) != 0;
}

// Empties every unlocked purgeable handle except `keep`; answers the bytes freed.
size_t PurgeAll(Handle keep) {
    MemoryState& m = M();
    MasterPointersChanged();
    size_t freed = 0;
    const uint8_t purgeable = static_cast<uint8_t>(kHandlePurgeableBit);
    const uint8_t locked = static_cast<uint8_t>(kHandleLockedBit);
    for (uint32_t i = 0; i < m.used; ++i) {
        // One masked comparison demands in use and purgeable set and locked clear: 0x41 passes,
        // 0xC1 (also locked) and 0x40 (not in use) do not. The resource bit is outside the mask
        // and has no say.
        if ((m.flags[i] & (kSlotInUse | purgeable | locked)) != (kSlotInUse | purgeable)) continue;
        Handle h = m.table + i;
        if (h == keep || *h == nullptr) continue;
        freed += arena::BlockSize(*h);
        arena::Free(*h);
        *h = nullptr;
    }
    return freed;
}

// Runs `attempt` until it succeeds; between tries purges, then asks the grow-zone
// procedure for memory, as the Toolbox does before it answers memFullErr.
template <typename F>
auto WithRetries(Size needed, Handle keep, F attempt) -> decltype(attempt()) {
    MemoryState& m = M();
    if (auto r = attempt()) return r;
    if (PurgeAll(keep) > 0) {
        if (auto r = attempt()) return r;
    }
    if (m.growZone != nullptr) {
        // Put back also when the procedure raises the program's failure (out of memory).
        struct KeepGZSave {
            Handle saved;
            ~KeepGZSave() { M().gzSave = saved; }
        } restore{m.gzSave};
        // The procedure may itself allocate and come back through here, so the value in force
        // before is saved and restored rather than reset to null.
        m.gzSave = keep;
        // The loop ends when the procedure answers 0 or less; the limit of 64 rounds stops one
        // that keeps claiming freed bytes while the attempt still fails.
        for (int round = 0; round < 64; ++round) {
            if (m.growZone(needed) <= 0) break;
            if (auto r = attempt()) return r;
        }
    }
    // A last try, because the procedure may have freed memory in the round that ended the loop.
    return attempt();
}

Ptr AllocateBlock(Size byteCount, bool clear, Handle keep) {
    return WithRetries(byteCount, keep, [&] {
        return static_cast<Ptr>(arena::Allocate(static_cast<size_t>(byteCount), clear));
    });
}

// Takes the slot disposed last if there is one, and extends the table only when none waits. The
// handle comes back live but empty, with every state bit clear; null means the table is full. The
// error code is left to the caller.
Handle NewSlot() {
    MemoryState& m = M();
    uint32_t i;
    if (!m.freeSlots.empty()) {
        i = m.freeSlots.back();
        m.freeSlots.pop_back();
    } else {
        if (m.used == m.capacity) return nullptr;
        i = m.used++;
        m.flags.push_back(0);
    }
    m.flags[i] = kSlotInUse;
    m.table[i] = nullptr;
    return m.table + i;
}

// The slot is taken before the block, and while the block is sought its master pointer is null, so
// a purge passes over it.
Handle MakeHandle(Size byteCount, bool clear) {
    if (byteCount < 0) {
        SetErr(memSCErr);
        return nullptr;
    }
    Handle h = NewSlot();
    if (h == nullptr) {
        SetErr(memFullErr);
        return nullptr;
    }
    Ptr p = AllocateBlock(byteCount, clear, nullptr);
    if (p == nullptr) {
        // Gives the unused slot back. DisposeHandle records noErr, so memFullErr has to be set
        // after it.
        DisposeHandle(h);
        SetErr(memFullErr);
        return nullptr;
    }
    // The owner noted with the block is the way back from an address to its handle, which
    // RecoverHandle and MoveHandlesTogether depend on.
    arena::SetOwner(p, reinterpret_cast<uintptr_t>(h));
    *h = p;
    SetErr(noErr);
    return h;
}

}  // namespace

OSErr MemError() {
    return M().lastError;
}

Handle NewHandle(Size byteCount) {
    return MakeHandle(byteCount, false);
}

Handle NewHandleClear(Size byteCount) {
    return MakeHandle(byteCount, true);
}

Handle NewEmptyHandle() {
    Handle h = NewSlot();
    SetErr(h ? noErr : memFullErr);
    return h;
}

// The lock is not consulted: a locked handle is disposed as well. Clearing the whole flag byte is
// what makes a second dispose answer nilHandleErr, as long as the slot has not been handed out
// again.
void DisposeHandle(Handle h) {
    const int64_t i = SlotOf(h);
    if (i < 0) {
        SetErr(nilHandleErr);
        return;
    }
    MemoryState& m = M();
    MasterPointersChanged();
    arena::Free(*h);
    *h = nullptr;
    m.flags[static_cast<size_t>(i)] = 0;
    m.freeSlots.push_back(static_cast<uint32_t>(i));
    SetErr(noErr);
}

// An emptied handle answers 0 with noErr, just as a block of zero bytes does; only MemError tells
// a bad handle from an empty one.
Size GetHandleSize(Handle h) {
    if (SlotOf(h) < 0) {
        SetErr(nilHandleErr);
        return 0;
    }
    SetErr(noErr);
    return *h == nullptr ? 0 : static_cast<Size>(arena::BlockSize(*h));
}

// On failure the handle keeps its old block and size. An empty handle has nothing to preserve and
// goes to ReallocateHandle, which also sets the error code.
void SetHandleSize(Handle h, Size newSize) {
    const uint8_t* flags = LiveFlags(h);
    if (flags == nullptr) {
        SetErr(nilHandleErr);
        return;
    }
    if (newSize < 0) {
        SetErr(memSCErr);
        return;
    }
    if (*h == nullptr) {
        ReallocateHandle(h, newSize);
        return;
    }
    const auto bytes = static_cast<size_t>(newSize);
    bool ok;
    if (Locked(flags)) {
        // A locked block cannot move: it grows where it stands or not at all.
        ok = WithRetries(newSize, h, [&] { return arena::ResizeInPlace(*h, bytes); });
    } else {
        // The handle is passed as `keep`, since a purgeable one could otherwise be emptied by the
        // retries that are meant to grow it. A change is counted only when the address differs, so
        // growth in place leaves cached addresses valid.
        ok = WithRetries(newSize, h, [&] {
            Ptr moved = static_cast<Ptr>(arena::Reallocate(*h, bytes));
            if (moved != nullptr && moved != *h) {
                *h = moved;
                MasterPointersChanged();
            }
            return moved != nullptr;
        });
    }
    SetErr(ok ? noErr : memFullErr);
}

// Unlike SetHandleSize this discards the contents: the old block is freed before the new one is
// sought, so its memory can serve the request. If that fails the handle remains live but empty.
void ReallocateHandle(Handle h, Size byteCount) {
    const uint8_t* flags = LiveFlags(h);
    if (flags == nullptr) {
        SetErr(nilHandleErr);
        return;
    }
    if (byteCount < 0) {
        SetErr(memSCErr);
        return;
    }
    if (*h != nullptr) {
        if (Locked(flags)) {
            SetErr(memLockedErr);
            return;
        }
        arena::Free(*h);
        *h = nullptr;
    }
    Ptr p = AllocateBlock(byteCount, false, h);
    if (p == nullptr) {
        SetErr(memFullErr);
        return;
    }
    arena::SetOwner(p, reinterpret_cast<uintptr_t>(h));
    *h = p;
    MasterPointersChanged();
    SetErr(noErr);
}

// The handle stays live and keeps its state bits; only its block goes.
void EmptyHandle(Handle h) {
    const uint8_t* flags = LiveFlags(h);
    if (flags == nullptr) {
        SetErr(nilHandleErr);
        return;
    }
    if (Locked(flags)) {
        SetErr(memLockedErr);
        return;
    }
    arena::Free(*h);
    *h = nullptr;
    MasterPointersChanged();
    SetErr(noErr);
}

Handle RecoverHandle(Ptr p) {
    if (p == nullptr || !arena::Contains(p)) {
        SetErr(memAdrErr);
        return nullptr;
    }
    // The owner noted for the block is only a candidate. It must be a live handle whose master
    // pointer is exactly p, which rules out blocks made by NewPtr.
    auto h = reinterpret_cast<Handle>(static_cast<uintptr_t>(arena::Owner(p)));
    if (SlotOf(h) < 0 || *h != p) {
        SetErr(memAdrErr);
        return nullptr;
    }
    SetErr(noErr);
    return h;
}

namespace {
// Sets bits first and then clears, so a bit named in both ends up clear. The callers pass state
// bits only, which leaves the in-use bit as it was.
void ChangeFlags(Handle h, uint8_t set, uint8_t clear) {
    uint8_t* f = LiveFlags(h);
    if (f == nullptr) {
        SetErr(nilHandleErr);
        return;
    }
    *f = static_cast<uint8_t>((*f | set) & ~clear);
    SetErr(noErr);
}
}  // namespace

void HLock(Handle h) { ChangeFlags(h, static_cast<uint8_t>(kHandleLockedBit), 0); }
void HUnlock(Handle h) { ChangeFlags(h, 0, static_cast<uint8_t>(kHandleLockedBit)); }
void HLockHi(Handle h) { HLock(h); }
void HPurge(Handle h) { ChangeFlags(h, kHandlePurgeableBit, 0); }
void HNoPurge(Handle h) { ChangeFlags(h, 0, kHandlePurgeableBit); }
void HSetRBit(Handle h) { ChangeFlags(h, kHandleResourceBit, 0); }
void HClrRBit(Handle h) { ChangeFlags(h, 0, kHandleResourceBit); }

SignedByte HGetState(Handle h) {
    const uint8_t* f = LiveFlags(h);
    if (f == nullptr) {
        SetErr(nilHandleErr);
        return 0;
    }
    SetErr(noErr);
    // Masks off the in-use bit, which is bookkeeping of this table: a locked live slot holds 0x81
    // and answers 0x80.
    return static_cast<SignedByte>(*f & kSlotMask);
}

// Replaces all three state bits at once, usually with a value saved from HGetState. A slot at 0x81
// given 0x40 becomes 0x41: unlocked, purgeable and still in use.
void HSetState(Handle h, SignedByte flags) {
    uint8_t* f = LiveFlags(h);
    if (f == nullptr) {
        SetErr(nilHandleErr);
        return;
    }
    *f = static_cast<uint8_t>((*f & ~kSlotMask) | (static_cast<uint8_t>(flags) & kSlotMask));
    SetErr(noErr);
}

void MoveHHi(Handle h) {
    // Blocks never need compaction here; moving high is only a promise not to fragment.
    SetErr(SlotOf(h) < 0 ? nilHandleErr : noErr);
}

// The first loop picks the handles that can move and checks whether they already lie in order;
// only then is memory taken. Old and new blocks exist side by side until the copying, so the
// stretch must fit beside what is in use. It is asked for once, without purging or the grow-zone
// procedure, either of which could change the handles just gathered.
bool MoveHandlesTogether(const Handle* handles, size_t count) {
    std::vector<Handle> moving;
    std::vector<size_t> sizes;
    bool together = true;
    for (size_t i = 0; i < count; ++i) {
        Handle h = handles[i];
        const uint8_t* flags = LiveFlags(h);
        if (flags == nullptr || *h == nullptr || Locked(flags)) continue;
        // A handle named twice would be freed twice.
        if (arena::Owner(*h) != reinterpret_cast<uintptr_t>(h)) continue;
        if (!moving.empty()) {
            const Ptr before = *moving.back();
            // A block's total spans its header, contents and slack, so contents of neighbouring
            // blocks lie exactly total bytes apart: with a total of 3024, the next handle's
            // contents must start 3024 bytes after this one's.
            const auto* header = reinterpret_cast<const arena::Header*>(before - arena::kHeaderSize);
            together = together && before + header->total == *h;
        }
        arena::SetOwner(*h, 0);   // marks it taken until the loop is done
        moving.push_back(h);
        sizes.push_back(arena::BlockSize(*h));
    }
    // The owners are restored before either way out, so handles that stay put can still be found
    // by RecoverHandle.
    for (Handle h : moving) arena::SetOwner(*h, reinterpret_cast<uintptr_t>(h));
    if (together) {
        SetErr(noErr);
        return true;
    }
    std::vector<void*> blocks(moving.size());
    if (!arena::AllocateTogether(sizes.data(), sizes.size(), blocks.data())) {
        SetErr(memFullErr);
        return false;
    }
    for (size_t i = 0; i < moving.size(); ++i) {
        Handle h = moving[i];
        // For each handle the copy comes first, then the owner, and only then is the old block
        // freed and the master pointer switched.
        std::memcpy(blocks[i], *h, sizes[i]);
        arena::SetOwner(blocks[i], reinterpret_cast<uintptr_t>(h));
        arena::Free(*h);
        *h = static_cast<Ptr>(blocks[i]);
    }
    MasterPointersChanged();
    SetErr(noErr);
    return true;
}

// Replaces the caller's handle with the copy; the source stays live and remains the caller's to
// dispose of. State bits are not copied, and on failure *theHndl is unchanged.
OSErr HandToHand(Handle* theHndl) {
    Handle src = *theHndl;
    if (SlotOf(src) < 0) return SetErr(nilHandleErr);
    const Size n = GetHandleSize(src);
    Handle copy = NewHandle(n);
    if (copy == nullptr) return SetErr(memFullErr);
    if (n > 0) std::memcpy(*copy, *src, static_cast<size_t>(n));
    *theHndl = copy;
    return SetErr(noErr);
}

OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, int32_t size) {
    Handle h = NewHandle(size);
    // Passes on NewHandle's own reason, so a negative size gives memSCErr and not memFullErr.
    if (h == nullptr) return SetErr(MemError());
    if (size > 0) std::memcpy(*h, srcPtr, static_cast<size_t>(size));
    *dstHndl = h;
    return SetErr(noErr);
}

OSErr PtrToXHand(const void* srcPtr, Handle dstHndl, int32_t size) {
    SetHandleSize(dstHndl, size);
    if (MemError() != noErr) return MemError();
    if (size > 0) std::memmove(*dstHndl, srcPtr, static_cast<size_t>(size));
    arena::NoteChanged(*dstHndl, static_cast<size_t>(size));
    return SetErr(noErr);
}

// Appends hand1 to hand2. Both sizes are read before the resize, because hand1 may be hand2: for
// "abc" onto itself n1 and n2 are 3, the handle grows to 6, and bytes 0 to 2 are copied to 3 to 5.
OSErr HandAndHand(Handle hand1, Handle hand2) {
    if (SlotOf(hand1) < 0 || SlotOf(hand2) < 0) return SetErr(nilHandleErr);
    const Size n1 = GetHandleSize(hand1);
    const Size n2 = GetHandleSize(hand2);
    SetHandleSize(hand2, n2 + n1);
    if (MemError() != noErr) return MemError();
    // hand1 may be hand2 itself: copy from its current address after the resize.
    if (n1 > 0) std::memmove(*hand2 + n2, *hand1, static_cast<size_t>(n1));
    arena::NoteChanged(*hand2 + n2, static_cast<size_t>(n1));
    return SetErr(noErr);
}

OSErr PtrAndHand(const void* ptr1, Handle hand2, int32_t size) {
    if (SlotOf(hand2) < 0) return SetErr(nilHandleErr);
    if (size < 0) return SetErr(paramErr);
    // ptr1 may point into hand2, which can move when it grows.
    std::vector<char> copy(static_cast<const char*>(ptr1), static_cast<const char*>(ptr1) + size);
    const Size n2 = GetHandleSize(hand2);
    SetHandleSize(hand2, n2 + size);
    if (MemError() != noErr) return MemError();
    if (size > 0) std::memcpy(*hand2 + n2, copy.data(), copy.size());
    arena::NoteChanged(*hand2 + n2, copy.size());
    return SetErr(noErr);
}

// The block has no handle, so nothing here moves or purges it; it stays at this address until
// DisposePtr.
Ptr NewPtr(Size byteCount) {
    if (byteCount < 0) {
        SetErr(memSCErr);
        return nullptr;
    }
    Ptr p = AllocateBlock(byteCount, false, nullptr);
    SetErr(p ? noErr : memFullErr);
    return p;
}

Ptr NewPtrClear(Size byteCount) {
    if (byteCount < 0) {
        SetErr(memSCErr);
        return nullptr;
    }
    Ptr p = AllocateBlock(byteCount, true, nullptr);
    SetErr(p ? noErr : memFullErr);
    return p;
}

void DisposePtr(Ptr p) {
    arena::Free(p);
    SetErr(noErr);
}

Size GetPtrSize(Ptr p) {
    if (p == nullptr) {
        SetErr(memAdrErr);
        return 0;
    }
    SetErr(noErr);
    return static_cast<Size>(arena::BlockSize(p));
}

// The caller holds the address itself, so the block may only be resized where it stands. When that
// is impossible it answers memFullErr, even if there is room elsewhere.
void SetPtrSize(Ptr p, Size newSize) {
    if (p == nullptr || newSize < 0) {
        SetErr(p == nullptr ? memAdrErr : memSCErr);
        return;
    }
    const bool ok = WithRetries(newSize, nullptr, [&] { return arena::ResizeInPlace(p, static_cast<size_t>(newSize)); });
    SetErr(ok ? noErr : memFullErr);
}

// Regions may overlap. A count of zero or less does nothing, and MemError is left as it was.
void BlockMove(const void* srcPtr, void* destPtr, Size byteCount) {
    if (byteCount <= 0) return;
    std::memmove(destPtr, srcPtr, static_cast<size_t>(byteCount));
    arena::NoteChanged(destPtr, static_cast<size_t>(byteCount));
}

void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount) {
    BlockMove(srcPtr, destPtr, byteCount);
}

void BlockZero(void* destPtr, Size byteCount) {
    if (byteCount > 0) std::memset(destPtr, 0, static_cast<size_t>(byteCount));
}

void SetGrowZone(GrowZoneProcPtr growZone) {
    M().growZone = growZone;
}

GrowZoneProcPtr GetGrowZone() {
    return M().growZone;
}

Handle GZSaveHnd() {
    return M().gzSave;
}

// Measures against the smaller of the budget and the arena's whole span, since the budget may be
// set far above what exists. Use above the budget answers 0 instead of wrapping, and the result is
// capped at the largest int32_t.
int32_t FreeMem() {
    const size_t budget = std::min(arena::Budget(), size_t{arena::Limit() - arena::Base()});
    const size_t used = arena::BytesInUse();
    return static_cast<int32_t>(std::min<size_t>(used < budget ? budget - used : 0, 0x7FFFFFFF));
}

int32_t MaxMem(Size* grow) {
    if (grow != nullptr) *grow = 0;
    return FreeMem();
}

// Nothing is moved or purged; the answer is the total free, not the size of one contiguous block.
Size CompactMem(Size /*cbNeeded*/) {
    return FreeMem();
}

// Empties every unlocked purgeable handle whatever amount is asked for.
void PurgeMem(Size /*cbNeeded*/) {
    PurgeAll(nullptr);
    SetErr(noErr);
}

void MoreMasters() {
    // The master-pointer table is one fixed stretch of the arena; nothing to add.
    SetErr(noErr);
}

void MaxApplZone() {
    SetErr(noErr);
}

// Lowering the budget frees nothing by itself.
void SetHeapBudget(size_t bytes) {
    arena::SetBudget(bytes);
}

size_t HeapBudget() {
    return arena::Budget();
}

// Leaves MemError untouched, unlike the other handle queries. An emptied handle still counts as
// valid.
bool IsValidHandle(Handle h) {
    return SlotOf(h) >= 0;
}
