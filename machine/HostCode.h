// machine/HostCode.h
#pragma once
// Host code made at run time: an x86-64 byte buffer with the few instruction forms the
// translator emits, rel32 labels, and the executable copy. A copy's pages are written
// first and then made executable; they are never writable and executable at once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace machine {

// Host registers by x86-64 number.
enum HostReg : uint8_t { RAX, RCX, RDX, RBX, RSP_, RBP, RSI, RDI, R8, R9, R10, R11, R12, R13, R14, R15 };

class HostAsm {
public:
    size_t Size() const { return n_; }
    std::vector<uint8_t> Bytes() const { return {b_.get(), b_.get() + n_}; }

    // Made in place where called: the bytes of a list are then a constant's few stores.
    [[gnu::always_inline]] void B(uint8_t v) { *Grow(1) = v; }
    [[gnu::always_inline]] void B(std::initializer_list<uint8_t> v) { std::memcpy(Grow(v.size()), v.begin(), v.size()); }
    [[gnu::always_inline]] void D32(uint32_t v) {
        uint8_t* const at = Grow(4);
        for (int k = 0; k < 4; ++k) at[k] = static_cast<uint8_t>(v >> (8 * k));
    }
    // A REX prefix when any field needs one (w: 64-bit operand; r, x, b: high registers).
    void Rex(bool w, int reg, int index, int base, bool force = false);
    // ModRM with a register operand (mod 11).
    void RegReg(int reg, int rm) { B(static_cast<uint8_t>(0xC0 | (reg & 7) << 3 | (rm & 7))); }
    // ModRM naming [base + disp32] (base never RSP/R12 here) with `reg` in the reg field.
    void MemDisp(int reg, int base, int32_t disp) {
        B(static_cast<uint8_t>(0x80 | (reg & 7) << 3 | (base & 7)));
        D32(static_cast<uint32_t>(disp));
    }
    // ModRM naming [rsi] (the translator's guest-address register).
    void AtRsi(int reg) { B(static_cast<uint8_t>(0x06 | (reg & 7) << 3)); }

    // Branches: the position of the rel32 is answered so that it can be bound later.
    size_t Jcc32(uint8_t cc) { B({0x0F, static_cast<uint8_t>(0x80 | cc)}); return Rel(); }
    size_t Jmp32() { B(0xE9); return Rel(); }
    void Bind(size_t relAt, size_t target) {
        const uint32_t rel = static_cast<uint32_t>(static_cast<int64_t>(target) - static_cast<int64_t>(relAt + 4));
        for (int k = 0; k < 4; ++k) b_[relAt + k] = static_cast<uint8_t>(rel >> (8 * k));
    }

private:
    size_t Rel() {
        const size_t at = n_;
        D32(0);
        return at;
    }
    // Room for `n` more bytes at the end, where they go. A unit emits tens of thousands of
    // bytes a few at a time: a vector's insert of each few costs more than the bytes.
    [[gnu::always_inline]] uint8_t* Grow(size_t n) {
        if (n_ + n > room_) [[unlikely]]
            Enlarge(n);
        uint8_t* const at = b_.get() + n_;
        n_ += n;
        return at;
    }
    void Enlarge(size_t n);
    std::unique_ptr<uint8_t[]> b_;   // the code in its first n_ bytes, of room_
    size_t n_ = 0, room_ = 0;
};

// Executable copies of finished host code, in chunks of pages. A page is writable or
// executable, never both, through any address. Where the system has memory files, a chunk is
// one, mapped executable and never writable: a copy is written through the file, so that no
// page ever changes its protection (a change costs a flush of what the processors know of the
// pages, and on a virtual machine far more than the copy), and the copies follow one another,
// each on cache lines of its own. Elsewhere the pages past a chunk's last copy are writable,
// placing a copy makes its pages executable, and they stay so until Clear gives every copy
// back; each copy takes pages of its own (so too where KORVAN_HOST_CODE_PRIVATE asks for
// private pages, which a debugger can set breakpoints in).
class HostCodeSpace {
public:
    HostCodeSpace() = default;
    ~HostCodeSpace();
    HostCodeSpace(const HostCodeSpace&) = delete;
    HostCodeSpace& operator=(const HostCodeSpace&) = delete;
    // Where the copy of `bytes` starts, or null when no memory could be had.
    const void* Place(const std::vector<uint8_t>& bytes);
    // Where the next copy of `bytes` bytes will start (null: no memory could be had), for code
    // that calls other code straight, made for where it will lie.
    const void* Next(size_t bytes);
    // Gives every copy back.
    void Clear();
    size_t Used() const { return used_; }

private:
    struct Chunk {
        uint8_t* base;
        size_t size;
        size_t used;
        int file;   // the memory file the chunk maps, or -1: an anonymous mapping
    };
    // The room a copy of `bytes` bytes takes in chunk `c`.
    static size_t RoomFor(const Chunk& c, size_t bytes);
    bool NewChunk(size_t size);
    void Unmap(const Chunk& c);
    std::vector<Chunk> chunks_;
    size_t used_ = 0;
};

}  // namespace machine
