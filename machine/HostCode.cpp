// machine/HostCode.cpp
#include "machine/HostCode.h"

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace machine {

void HostAsm::Rex(bool w, int reg, int index, int base, bool force) {
    const uint8_t rex = static_cast<uint8_t>(0x40 | (w ? 8 : 0) | (reg & 8 ? 4 : 0) | (index & 8 ? 2 : 0) | (base & 8 ? 1 : 0));
    if (rex != 0x40 || force) B(rex);
}

HostCode::HostCode(const std::vector<uint8_t>& bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_ = (bytes.size() + page - 1) / page * page;
    if (size_ == 0) return;
    void* p = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    std::memcpy(p, bytes.data(), bytes.size());
    // Written, then executable: never both.
    if (mprotect(p, size_, PROT_READ | PROT_EXEC) != 0) {
        munmap(p, size_);
        return;
    }
    code_ = p;
}

HostCode::~HostCode() {
    if (code_) munmap(code_, size_);
}

}  // namespace machine
