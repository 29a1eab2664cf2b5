// machine/HostCode.cpp
#include "machine/HostCode.h"

#include <algorithm>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace machine {

void HostAsm::Rex(bool w, int reg, int index, int base, bool force) {
    const uint8_t rex = static_cast<uint8_t>(0x40 | (w ? 8 : 0) | (reg & 8 ? 4 : 0) | (index & 8 ? 2 : 0) | (base & 8 ? 1 : 0));
    if (rex != 0x40 || force) B(rex);
}

namespace {
constexpr size_t kChunkBytes = 1u << 20;

size_t PageBytes() {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
}
}  // namespace

// Each copy begins on a page of its own, so that placing one is its bytes and one change of
// protection: a change costs a flush of what the processors know of the pages it covers, and
// making pages that hold code writable again for the next copy cost a second one.
bool HostCodeSpace::NewChunk(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    chunks_.push_back({static_cast<uint8_t*>(p), size, 0});
    return true;
}

const void* HostCodeSpace::Place(const std::vector<uint8_t>& bytes) {
    const size_t page = PageBytes();
    const size_t need = (std::max<size_t>(bytes.size(), 1) + page - 1) / page * page;
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
        if (!NewChunk(std::max(kChunkBytes, need))) return nullptr;
    }
    Chunk& c = chunks_.back();
    uint8_t* at = c.base + c.used;
#ifdef MADV_POPULATE_WRITE
    // The copy's pages made at once, not one fault at a time as it is written (where the
    // system cannot, they are made as before).
    madvise(at, need, MADV_POPULATE_WRITE);
#endif
    std::memcpy(at, bytes.data(), bytes.size());
    if (mprotect(at, need, PROT_READ | PROT_EXEC) != 0) return nullptr;
    c.used += need;
    used_ += need;
    return at;
}

void HostCodeSpace::Unmap(const Chunk& c) { munmap(c.base, c.size); }

void HostCodeSpace::Clear() {
    // The first chunk stays mapped for the code to come, writable again: mapping it afresh
    // would cost more than most units take to translate.
    for (size_t k = 1; k < chunks_.size(); ++k) Unmap(chunks_[k]);
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin() + 1, chunks_.end());
    if (!chunks_.empty()) {
        Chunk& first = chunks_[0];
        if (first.used == 0 || mprotect(first.base, first.used, PROT_READ | PROT_WRITE) == 0) {
            first.used = 0;
        } else {
            Unmap(first);
            chunks_.clear();
        }
    }
    used_ = 0;
}

HostCodeSpace::~HostCodeSpace() {
    for (const Chunk& c : chunks_) Unmap(c);
}

}  // namespace machine
