// machine/HostCode.cpp
#include "machine/HostCode.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace machine {

void HostAsm::Enlarge(size_t n) {
    room_ = std::max(2 * room_, n_ + n + 4096);
    auto larger = std::make_unique_for_overwrite<uint8_t[]>(room_);
    if (n_ != 0) std::memcpy(larger.get(), b_.get(), n_);
    b_ = std::move(larger);
}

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

// `bytes` rounded up to whole units of `unit` bytes (at least one).
size_t RoundUp(size_t bytes, size_t unit) { return (std::max<size_t>(bytes, 1) + unit - 1) / unit * unit; }

// The whole pages a copy of `bytes` bytes takes.
size_t PagesFor(size_t bytes) { return RoundUp(bytes, PageBytes()); }

// A cache line of the processors' (64 bytes on every x86-64 made).
constexpr size_t kLineBytes = 64;

// A memory file of `size` bytes mapped executable, or -1 (and nothing mapped) where the
// system has none to give.
int ExecutableFile(size_t size, void** mapped) {
    const int file = memfd_create("korvan host code", MFD_CLOEXEC);
    if (file < 0) return -1;
    if (ftruncate(file, static_cast<off_t>(size)) == 0) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_EXEC, MAP_SHARED, file, 0);
        if (p != MAP_FAILED) {
            *mapped = p;
            return file;
        }
    }
    close(file);
    return -1;
}

// A debugger sets its breakpoints by writing into the code's pages, which it cannot do in a
// memory file mapped without writing: with KORVAN_HOST_CODE_PRIVATE set to anything but ""
// or "0", the code goes into private pages as without memory files (for a census of the
// host instructions a step runs, stepped with a debugger).
bool PrivatePagesAsked() {
    static const bool asked = [] {
        const char* v = std::getenv("KORVAN_HOST_CODE_PRIVATE");
        return v != nullptr && *v != 0 && std::strcmp(v, "0") != 0;
    }();
    return asked;
}

// Writes all of `bytes` at `offset` of `file`.
bool WriteAt(int file, const std::vector<uint8_t>& bytes, size_t offset) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(file, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

// Without a memory file each copy begins on a page of its own, so that placing one is its
// bytes and one change of protection: making pages that hold code writable again for the
// next copy would cost a second one. In a memory file the copies follow one another, each on
// cache lines of its own: were every copy to begin a page, the first lines of all would
// share the few sets of the processor's instruction cache that a page's first lines map to,
// and a step that runs a dozen short units would push them out of it one another.
size_t HostCodeSpace::RoomFor(const Chunk& c, size_t bytes) {
    return c.file >= 0 ? RoundUp(bytes, kLineBytes) : PagesFor(bytes);
}

bool HostCodeSpace::NewChunk(size_t size) {
    void* p = nullptr;
    if (const int file = PrivatePagesAsked() ? -1 : ExecutableFile(size, &p); file >= 0) {
        chunks_.push_back({static_cast<uint8_t*>(p), size, 0, file});
        return true;
    }
    p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    chunks_.push_back({static_cast<uint8_t*>(p), size, 0, -1});
    return true;
}

const void* HostCodeSpace::Next(size_t bytes) {
    if (chunks_.empty() || chunks_.back().size - chunks_.back().used < RoomFor(chunks_.back(), bytes)) {
        if (!NewChunk(std::max(kChunkBytes, PagesFor(bytes)))) return nullptr;
    }
    return chunks_.back().base + chunks_.back().used;
}

const void* HostCodeSpace::Place(const std::vector<uint8_t>& bytes) {
    if (Next(bytes.size()) == nullptr) return nullptr;
    Chunk& c = chunks_.back();
    const size_t need = RoomFor(c, bytes.size());
    uint8_t* at = c.base + c.used;
    if (c.file >= 0) {
        if (!WriteAt(c.file, bytes, c.used)) return nullptr;
#ifdef MADV_POPULATE_READ
        // The copy's pages mapped at once, not one fault at a time as the code first runs.
        const size_t from = c.used / PageBytes() * PageBytes();
        madvise(c.base + from, PagesFor(c.used + need - from), MADV_POPULATE_READ);
#endif
    } else {
#ifdef MADV_POPULATE_WRITE
        // The copy's pages made at once, not one fault at a time as it is written (where the
        // system cannot, they are made as before).
        madvise(at, need, MADV_POPULATE_WRITE);
#endif
        std::memcpy(at, bytes.data(), bytes.size());
        if (mprotect(at, need, PROT_READ | PROT_EXEC) != 0) return nullptr;
    }
    c.used += need;
    used_ += need;
    return at;
}

void HostCodeSpace::Unmap(const Chunk& c) {
    munmap(c.base, c.size);
    if (c.file >= 0) close(c.file);
}

void HostCodeSpace::Clear() {
    // The first chunk stays mapped for the code to come, writable again: mapping it afresh
    // would cost more than most units take to translate.
    for (size_t k = 1; k < chunks_.size(); ++k) Unmap(chunks_[k]);
    if (chunks_.size() > 1) chunks_.erase(chunks_.begin() + 1, chunks_.end());
    if (!chunks_.empty()) {
        Chunk& first = chunks_[0];
        // A memory file's pages are written through the file, over what they held.
        if (first.used == 0 || first.file >= 0 || mprotect(first.base, first.used, PROT_READ | PROT_WRITE) == 0) {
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
