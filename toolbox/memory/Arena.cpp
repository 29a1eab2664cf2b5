// toolbox/memory/Arena.cpp
#include "toolbox/memory/Arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "toolbox/memory/ArenaPoisoning.h"

namespace arena {
namespace {

// The region: [kWantedBase, kWantedBase + kWantedSize), below 2 GiB. Reserved with
// MAP_NORESERVE, so pages cost nothing until they are touched.
constexpr uintptr_t kWantedBase = 0x10000000;
constexpr size_t kWantedSize = 0x6F000000;        // up to 0x7F000000
constexpr uint32_t kStretchSizes[] = {64u << 20, 16u << 20, 48u << 20};
constexpr uint32_t kReservedTotal = 128u << 20;    // the stretches, then the heap

constexpr uint32_t kAlign = 16;
constexpr uint32_t kSmallLimit = 4096;             // total sizes served by exact free lists
constexpr uint32_t kSmallClasses = kSmallLimit / kAlign + 1;
constexpr uint32_t kMinSplit = 32;
constexpr size_t kGrowthRoomLimit = 8u << 20;       // most room a moved block takes to grow into
// Under AddressSanitizer a freed block waits this long (in bytes freed after it) before it
// is reused, so that a use after Free is reported rather than reading its next owner.
constexpr size_t kQuarantineBytes = 32u << 20;

struct State {
    uintptr_t base = 0;
    uintptr_t limit = 0;
    uintptr_t heapBase = 0;
    uintptr_t top = 0;                           // first byte never handed out
    uintptr_t clean = 0;                         // the highest top so far: above it, the kernel's zeros
    size_t budget = SIZE_MAX;
    size_t inUse = 0;
    // Free small blocks by size class, kept here rather than linked through the blocks:
    // block code may write into a freed block through a damaged address.
    std::array<std::vector<uint32_t>, kSmallClasses> smallFree;
    std::map<uint32_t, uint32_t> freeByAddr;            // large free extents: addr -> total
    std::set<std::pair<uint32_t, uint32_t>> freeBySize; // (total, addr)
    std::deque<std::pair<uint32_t, uint32_t>> quarantine; // (addr, total), oldest first
    size_t quarantined = 0;
};

State& S() {
    static State s;
    return s;
}


Header* HeaderOf(const void* p) {
    return reinterpret_cast<Header*>(reinterpret_cast<uintptr_t>(p) - kHeaderSize);
}

void* Payload(uintptr_t block) {
    return reinterpret_cast<void*>(block + kHeaderSize);
}

// Every block has at least kAlign bytes after its header.
uint32_t TotalFor(size_t bytes) {
    const size_t payload = std::max<size_t>(bytes, kAlign);
    return static_cast<uint32_t>((payload + kHeaderSize + kAlign - 1) & ~size_t{kAlign - 1});
}

void Reserve() {
    State& s = S();
    void* p = mmap(reinterpret_cast<void*>(kWantedBase), kWantedSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
    size_t size = kWantedSize;
    if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) != kWantedBase) {
        if (p != MAP_FAILED) munmap(p, kWantedSize);
        // Somebody holds the wanted range: take what the kernel gives in the low 2 GiB.
        for (size = kWantedSize; size >= (256u << 20); size /= 2) {
            p = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_32BIT, -1, 0);
            if (p != MAP_FAILED) break;
        }
    }
    if (p == MAP_FAILED || reinterpret_cast<uintptr_t>(p) + size > 0x80000000u) {
        std::fprintf(stderr, "Korvan: cannot reserve memory below 2 GiB (%s)\n", std::strerror(errno));
        std::abort();
    }
    s.base = reinterpret_cast<uintptr_t>(p);
    s.limit = s.base + size;
    detail::gBase = s.base;
    detail::gLimit = s.limit;
    s.heapBase = s.base + kReservedTotal;
    // The heap is handed out from the bottom up, densely: large pages mean far fewer page
    // faults and TLB misses over a model's data. Only a hint; the kernel may ignore it.
    madvise(reinterpret_cast<void*>(s.heapBase), s.limit - s.heapBase, MADV_HUGEPAGE);
    s.top = s.heapBase;
    s.clean = s.top;
}

State& Ready() {
    State& s = S();
    if (s.base == 0) Reserve();
    return s;
}

void InsertFree(State& s, uint32_t addr, uint32_t total) {
    s.freeByAddr.emplace(addr, total);
    s.freeBySize.emplace(total, addr);
}

void EraseFree(State& s, std::map<uint32_t, uint32_t>::iterator it) {
    s.freeBySize.erase({it->second, it->first});
    s.freeByAddr.erase(it);
}

// Returns a free extent to the large pool, merging it with its neighbours and with the top.
void ReleaseLarge(State& s, uint32_t addr, uint32_t total) {
    auto next = s.freeByAddr.lower_bound(addr);
    if (next != s.freeByAddr.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == addr) {
            addr = prev->first;
            total += prev->second;
            EraseFree(s, prev);
        }
    }
    next = s.freeByAddr.lower_bound(addr);
    if (next != s.freeByAddr.end() && addr + total == next->first) {
        total += next->second;
        EraseFree(s, next);
    }
    if (addr + total == s.top) {
        s.top = addr;
        return;
    }
    InsertFree(s, addr, total);
}

// Finds `total` bytes: the exact small list, then the best-fitting large extent, then the
// top. An extent too small to split is taken whole, so `total` may grow.
uintptr_t Take(State& s, uint32_t& total) {
    if (total <= kSmallLimit) {
        std::vector<uint32_t>& free = s.smallFree[total / kAlign];
        if (!free.empty()) {
            const uint32_t block = free.back();
            free.pop_back();
            return block;
        }
    }
    auto it = s.freeBySize.lower_bound({total, 0});
    if (it != s.freeBySize.end()) {
        const auto [extent, addr] = *it;
        EraseFree(s, s.freeByAddr.find(addr));
        if (extent - total >= kMinSplit) {
            InsertFree(s, addr + total, extent - total);
        } else {
            total = extent;
        }
        return addr;
    }
    if (s.limit - s.top < total) return 0;
    const uintptr_t block = s.top;
    s.top += total;
    s.clean = std::max(s.clean, s.top);
    return block;
}

ChangeWatcher gWatcher = nullptr;

void Changed(uintptr_t block, uint32_t total) {
    if (gWatcher != nullptr) gWatcher(static_cast<uint32_t>(block), total);
}

// Puts a block's bytes back where Take finds them. They stay poisoned while free.
void Release(State& s, uint32_t block, uint32_t total) {
    if (total <= kSmallLimit) {
        s.smallFree[total / kAlign].push_back(block);
    } else {
        ReleaseLarge(s, block, total);
    }
}

void ReleaseQuarantined(State& s, size_t keep) {
    while (s.quarantined > keep) {
        const auto [block, total] = s.quarantine.front();
        s.quarantine.pop_front();
        s.quarantined -= total;
        Release(s, block, total);
    }
}

}  // namespace

void SetChangeWatcher(ChangeWatcher watcher) { gWatcher = watcher; }

void NoteChanged(const void* p, size_t bytes) {
    // Copies into host memory outside the arena hold no block code.
    if (gWatcher == nullptr || bytes == 0 || !Contains(p, bytes)) return;
    gWatcher(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)), static_cast<uint32_t>(bytes));
}

void Init() {
    Ready();
}

void* Allocate(size_t bytes, bool zeroFill) {
    State& s = Ready();
    if (bytes > 0x7FFFFFF0u) return nullptr;
    uint32_t total = TotalFor(bytes);
    if (s.inUse + total > s.budget) return nullptr;
    const uintptr_t cleanBefore = s.clean;
    uintptr_t block = Take(s, total);
    if (block == 0 && s.quarantined > 0) {
        ReleaseQuarantined(s, 0);   // the region is full: reuse beats failing
        block = Take(s, total);
    }
    if (block == 0) return nullptr;
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(block), total);
    auto* h = reinterpret_cast<Header*>(block);
    h->total = total;
    h->size = static_cast<uint32_t>(bytes);
    h->owner = 0;
    s.inUse += h->total;
    Changed(block, h->total);
    void* p = Payload(block);
    if (zeroFill) {
        // Memory never handed out before is still the kernel's zeros: a large block from
        // the top is not touched here, and its pages are only made when they are used.
        const uintptr_t from = reinterpret_cast<uintptr_t>(p);
        const uintptr_t to = block + h->total;
        std::memset(p, 0, std::clamp(cleanBefore, from, to) - from);
    }
    return p;
}

bool AllocateTogether(const size_t* bytes, size_t count, void** blocks) {
    State& s = Ready();
    uint64_t sum = 0;
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] > 0x7FFFFFF0u) return false;
        sum += TotalFor(bytes[i]);
    }
    if (count == 0) return true;
    if (sum > 0x7FFFFFF0u || s.inUse + sum > s.budget) return false;
    uint32_t total = static_cast<uint32_t>(sum);
    uintptr_t stretch = Take(s, total);
    if (stretch == 0 && s.quarantined > 0) {
        ReleaseQuarantined(s, 0);
        total = static_cast<uint32_t>(sum);
        stretch = Take(s, total);
    }
    if (stretch == 0) return false;
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(stretch), total);
    uintptr_t block = stretch;
    for (size_t i = 0; i < count; ++i) {
        auto* h = reinterpret_cast<Header*>(block);
        h->total = TotalFor(bytes[i]);
        if (i + 1 == count) h->total += total - static_cast<uint32_t>(sum);   // an extent taken whole
        h->size = static_cast<uint32_t>(bytes[i]);
        h->owner = 0;
        blocks[i] = Payload(block);
        block += h->total;
    }
    s.inUse += total;
    Changed(stretch, total);
    return true;
}

void Free(void* p) {
    if (p == nullptr) return;
    State& s = S();
    Header* h = HeaderOf(p);
    const uint32_t total = h->total;
    const auto block = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    s.inUse -= total;
    Changed(block, total);
    if constexpr (kArenaPoisoning) {
        ASAN_POISON_MEMORY_REGION(h, total);
        s.quarantine.emplace_back(block, total);
        s.quarantined += total;
        ReleaseQuarantined(s, kQuarantineBytes);
        return;
    }
    Release(s, block, total);
}

void ReleaseQuarantine() {
    ReleaseQuarantined(S(), 0);
}

uint64_t Owner(const void* p) {
    return HeaderOf(p)->owner;
}

void SetOwner(void* p, uint64_t owner) {
    HeaderOf(p)->owner = owner;
}

bool ResizeInPlace(void* p, size_t bytes) {
    State& s = S();
    if (bytes > 0x7FFFFFF0u) return false;
    Header* h = HeaderOf(p);
    const uint32_t want = TotalFor(bytes);
    if (want <= h->total) {
        h->size = static_cast<uint32_t>(bytes);
        return true;
    }
    // Small blocks keep their exact class; they grow by moving.
    if (h->total <= kSmallLimit) return false;
    const uint32_t extra = want - h->total;
    if (s.inUse + extra > s.budget) return false;
    const auto block = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    const uint32_t end = block + h->total;
    if (end == s.top) {
        if (s.limit - s.top < extra) return false;
        s.top += extra;
        s.clean = std::max(s.clean, s.top);
    } else {
        auto next = s.freeByAddr.find(end);
        if (next == s.freeByAddr.end() || next->second < extra) return false;
        const uint32_t rest = next->second - extra;
        EraseFree(s, next);
        if (rest > 0) InsertFree(s, end + extra, rest);
    }
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(uintptr_t{end}), extra);
    Changed(end, extra);
    h->total = want;
    h->size = static_cast<uint32_t>(bytes);
    s.inUse += extra;
    return true;
}

void* Reallocate(void* p, size_t bytes) {
    if (p == nullptr) return Allocate(bytes, false);
    if (ResizeInPlace(p, bytes)) return p;
    Header* old = HeaderOf(p);
    void* q = nullptr;
    // A large block that has to move to grow takes room to grow again where it lands, so
    // that one grown a few bytes at a time is copied now and then, not at every step. The
    // room is not offered when memory is short, nor under AddressSanitizer, where bytes past
    // the size must stay marked unusable.
    if (!kArenaPoisoning && bytes > old->size && bytes > kSmallLimit) {
        const size_t room = std::min<size_t>(bytes / 2, kGrowthRoomLimit);
        q = Allocate(bytes + room, false);
        if (q != nullptr) HeaderOf(q)->size = static_cast<uint32_t>(bytes);
    }
    if (q == nullptr) q = Allocate(bytes, false);
    if (q == nullptr) return nullptr;
    std::memcpy(q, p, std::min<size_t>(old->size, bytes));
    HeaderOf(q)->owner = old->owner;
    Free(p);
    return q;
}

bool Contains(const void* p, size_t bytes) {
    const State& s = Ready();
    const auto a = reinterpret_cast<uintptr_t>(p);
    return a >= s.base && a <= s.limit && bytes <= s.limit - a;
}

namespace detail {

uintptr_t gBase = 0, gLimit = 0;

uint32_t AddressOfOther(const void* p) {
    if (p == nullptr)
        return 0;
    if (!Contains(p)) {
        std::fprintf(stderr, "Korvan: the address %p lies outside the arena and has no 32-bit form\n", p);
        std::abort();
    }
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace detail

uint32_t Base() {
    return static_cast<uint32_t>(Ready().base);
}

uint32_t Limit() {
    return static_cast<uint32_t>(Ready().limit);
}

Stretch ReservedStretch(int index) {
    const State& s = Ready();
    uint32_t at = static_cast<uint32_t>(s.base);
    for (int i = 0; i < index; ++i) at += kStretchSizes[i];
    return {at, kStretchSizes[index]};
}

void SetBudget(size_t bytes) {
    Ready().budget = bytes;
}

size_t Budget() {
    return Ready().budget;
}

size_t BytesInUse() {
    return Ready().inUse;
}

}  // namespace arena
