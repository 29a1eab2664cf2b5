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
    // Two views of one memory file: written through one, run through the other.
    const int fd = memfd_create("korvan-host-code", MFD_CLOEXEC);
    if (fd >= 0) {
        void* exec = MAP_FAILED;
        void* write = MAP_FAILED;
        if (ftruncate(fd, static_cast<off_t>(size)) == 0) {
            exec = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, fd, 0);
            write = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        close(fd);
        if (exec != MAP_FAILED && write != MAP_FAILED) {
            chunks_.push_back({static_cast<uint8_t*>(exec), static_cast<uint8_t*>(write), size, 0});
            return true;
        }
        if (exec != MAP_FAILED) munmap(exec, size);
        if (write != MAP_FAILED) munmap(write, size);
    }
    void* p = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    chunks_.push_back({static_cast<uint8_t*>(p), nullptr, size, 0});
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
    if (c.write) {
        std::memcpy(c.write + c.used, bytes.data(), bytes.size());
    } else {
        uint8_t* from = c.base + (c.used / page) * page;
        const size_t span = (c.used + need + page - 1) / page * page - (c.used / page) * page;
        if (mprotect(from, span, PROT_READ | PROT_WRITE) != 0) return nullptr;
        std::memcpy(at, bytes.data(), bytes.size());
        if (mprotect(from, span, PROT_READ | PROT_EXEC) != 0) return nullptr;
    }
    c.used += need;
    used_ += need;
    return at;
}

void HostCodeSpace::Unmap(const Chunk& c) {
    munmap(c.base, c.size);
    if (c.write) munmap(c.write, c.size);
}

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
