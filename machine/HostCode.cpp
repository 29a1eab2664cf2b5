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
constexpr size_t kAlign = 64;
}  // namespace

bool HostCodeSpace::NewChunk(size_t size) {
    void* p = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    chunks_.push_back({static_cast<uint8_t*>(p), size, 0});
    return true;
}

const void* HostCodeSpace::Place(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t need = (bytes.size() + kAlign - 1) / kAlign * kAlign;
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < need) {
        if (!NewChunk(std::max(kChunkBytes, (need + page - 1) / page * page))) return nullptr;
    }
    Chunk& c = chunks_.back();
    uint8_t* at = c.base + c.used;
    uint8_t* from = c.base + (c.used / page) * page;
    const size_t span = (c.used + need + page - 1) / page * page - (c.used / page) * page;
    if (mprotect(from, span, PROT_READ | PROT_WRITE) != 0) return nullptr;
    std::memcpy(at, bytes.data(), bytes.size());
    if (mprotect(from, span, PROT_READ | PROT_EXEC) != 0) return nullptr;
    c.used += need;
    used_ += need;
    return at;
}

void HostCodeSpace::Unmap(const Chunk& c) { munmap(c.base, c.size); }

void HostCodeSpace::Clear() {
    // The first chunk stays mapped for the code to come: mapping it afresh would cost
    // more than most units take to translate.
    for (size_t k = 1; k < chunks_.size(); ++k) Unmap(chunks_[k]);
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin() + 1, chunks_.end());
    if (!chunks_.empty()) chunks_[0].used = 0;
    used_ = 0;
}

HostCodeSpace::~HostCodeSpace() {
    for (const Chunk& c : chunks_) Unmap(c);
}

}  // namespace machine
