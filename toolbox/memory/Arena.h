// toolbox/memory/Arena.h
#pragma once
// The low arena: one region reserved below 2 GiB at start-up, from which every
// handle, pointer, master pointer and framework object is allocated. Block code holds
// addresses as 32-bit words, so an address in the arena is usable there as it stands.
// The program runs on one thread; the arena takes no locks.
#include <cstddef>
#include <cstdint>

namespace arena {

// Reserves the region on first use; idempotent. Ends the program with a message when
// no region below 2 GiB can be had (nothing else could run).
void Init();

// A 16-byte aligned block of at least `bytes`, or nullptr when the budget or the region
// is exhausted. Every block carries a requested size and an owner word for its user.
void* Allocate(size_t bytes, bool zeroFill);
// Blocks of `bytes[0..count)` laid side by side in one fresh stretch, in the order given,
// each then an ordinary block of its own (freed, resized or moved by itself), their
// contents undefined; false, with nothing taken, when the stretch cannot be had.
bool AllocateTogether(const size_t* bytes, size_t count, void** blocks);
void Free(void* p);
// What precedes every block. Read inline by BlockSize, which every block call reaches.
struct Header {
    uint32_t total;    // the block's bytes, header included; a multiple of 16
    uint32_t size;     // bytes requested
    uint64_t owner;
};
constexpr uint32_t kHeaderSize = 16;
static_assert(sizeof(Header) == kHeaderSize);

// The size last requested for the block (Allocate or a resize).
inline size_t BlockSize(const void* p) {
    return reinterpret_cast<const Header*>(static_cast<const unsigned char*>(p) - kHeaderSize)->size;
}
// Resizes in place when it can; otherwise moves the contents to a new block. Answers
// the block's address, or nullptr (and nothing changed) when no memory can be had.
void* Reallocate(void* p, size_t bytes);
// Resizes without moving; false (and nothing changed) when the block cannot grow there.
bool ResizeInPlace(void* p, size_t bytes);

// Told of every stretch whose bytes the allocator hands out, takes back or moves, and of
// the copies the Memory Manager makes into blocks, so that a user that keeps something
// made from the bytes (the block-code machine's decoded code) can look at them again.
// One watcher; null for none.
using ChangeWatcher = void (*)(uint32_t address, uint32_t bytes);
void SetChangeWatcher(ChangeWatcher watcher);
// Tells the watcher that [p, p + bytes) was written by host code.
void NoteChanged(const void* p, size_t bytes);

// A word that the block's user keeps in its header (the Memory Manager: the owning
// master pointer of a relocatable block, 0 for a pointer block).
uint64_t Owner(const void* p);
void SetOwner(void* p, uint64_t owner);

// True when [p, p + bytes) lies inside the reserved region.
bool Contains(const void* p, size_t bytes = 1);
uint32_t Base();
uint32_t Limit();

// The 32-bit address of `p` as block code and stored words hold it; null gives 0. `p`
// must lie in the arena: any other pointer cannot be held in 32 bits, and converting it
// is a program fault that ends the program with a message.
namespace detail {
// The region's bounds as plain words for AddressOf, which every block call reaches: 0 and 0
// until the region is reserved.
extern uintptr_t gBase, gLimit;
uint32_t AddressOfOther(const void* p);   // null, or a pointer outside [gBase, gLimit)
}  // namespace detail
inline uint32_t AddressOf(const void* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    if (a - detail::gBase < detail::gLimit - detail::gBase) return static_cast<uint32_t>(a);
    return detail::AddressOfOther(p);
}

// A fixed stretch at the bottom of the region that the allocator never hands out, for
// users that need addresses of their own inside the arena (master pointers, the
// machine's host-call addresses). `index` 0 is the master-pointer table.
struct Stretch {
    uint32_t base;
    uint32_t size;
};
Stretch ReservedStretch(int index);

// The heap budget: how many bytes of blocks (headers included) may be live at once.
// Tests lower it to provoke the out-of-memory paths; the default is the whole region.
void SetBudget(size_t bytes);
size_t Budget();
size_t BytesInUse();

}  // namespace arena
