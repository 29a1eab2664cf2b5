// blockcall/tests/TestAssembler.h
#pragma once
// A small assembler for tests: concatenates emit templates and completes their fields the
// way the code generator does, then places the code in the arena.
#include <cstdint>
#include <cstring>
#include <vector>

#include "blockcall/EmitTemplates.h"
#include "toolbox/memory/Arena.h"

namespace testasm {

enum : int { EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI };

class Asm {
public:
    // Appends a template; answers its offset.
    size_t T(int n) {
        const size_t at = b_.size();
        b_.resize(at + TemplateLength(static_cast<int16_t>(n)));
        emitWinMCOD(static_cast<int16_t>(n), &b_[at]);
        return at;
    }
    void Bytes(std::initializer_list<uint8_t> bytes) { b_.insert(b_.end(), bytes); }
    void Word(uint32_t v) { const size_t at = b_.size(); b_.resize(at + 4); Put32(at, v); }
    void Put32(size_t at, uint32_t v) { std::memcpy(&b_[at], &v, 4); }
    void Put16(size_t at, uint16_t v) { std::memcpy(&b_[at], &v, 2); }
    void Put8(size_t at, uint8_t v) { b_[at] = v; }
    // Rewrites the register fields of the ModRM byte at `at` (reg, r/m), keeping mod.
    void ModRM(size_t at, int reg, int rm) { b_[at] = static_cast<uint8_t>((b_[at] & 0xC0) | reg << 3 | rm); }
    void RmOnly(size_t at, int rm) { b_[at] = static_cast<uint8_t>((b_[at] & 0xF8) | rm); }
    void RegOnly(size_t at, int reg) { b_[at] = static_cast<uint8_t>((b_[at] & 0xC7) | reg << 3); }
    // Rewrites the register held in an opcode's low three bits.
    void OpReg(size_t at, int reg) { b_[at] = static_cast<uint8_t>((b_[at] & 0xF8) | reg); }
    // A rel32 field at `at` that ends at `end`, reaching offset `target`.
    void Rel32(size_t at, size_t end, size_t target) { Put32(at, static_cast<uint32_t>(target - end)); }
    size_t Size() const { return b_.size(); }
    std::vector<uint8_t>& Code() { return b_; }

    // Copies the code into the arena (with slack after it) and answers its address.
    uint32_t Place() const {
        void* p = arena::Allocate(b_.size() + 32, true);
        std::memcpy(p, b_.data(), b_.size());
        return arena::AddressOf(p);
    }

private:
    std::vector<uint8_t> b_;
};

// Block code: the entry stub, a message offset table of `messages` entries, then code.
class Block : public Asm {
public:
    explicit Block(int messages) : messages_(messages) {
        T(0);
        for (int k = 0; k < messages; ++k) Word(0);
        const size_t none = T(1);
        for (int k = 0; k < messages; ++k) Entry(k, none);
    }
    // Message `k` is handled by the code at `offset`.
    void Entry(int k, size_t offset) { Put32(kEntryStubLength + 4 * k, static_cast<uint32_t>(offset - kEntryStubLength)); }

private:
    int messages_;
};

}  // namespace testasm
