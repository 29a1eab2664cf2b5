// machine/Decoder.h
#pragma once
// Decodes one instruction of the block-code vocabulary (the emit templates, with any
// registers in their ModRM and opcode register fields) into an Op.
#include <cstddef>

#include "machine/GuestCodeRead.h"
#include "machine/Op.h"

namespace machine {

// The longest instruction the machine accepts; the op's guard covers all of its bytes.
constexpr int kMaxInstruction = 8;

// The entry stub at the start of every block's code: call 5; pop ebx; mov esi, [esp + 12];
// mov edi, [esp + 8]; movzx eax, word [esp + 4]; shl eax, 2; mov ecx, eax; add eax, 0x20;
// add eax, ebx; add eax, [eax]; sub eax, ecx; jmp eax. It runs once for every block call,
// so the machine runs it as one op.
constexpr uint8_t kEntryStub[] = {0xe8, 0x00, 0x00, 0x00, 0x00, 0x5b, 0x8b, 0x74, 0x24, 0x0c, 0x8b, 0x7c, 0x24,
                                  0x08, 0x0f, 0xb7, 0x44, 0x24, 0x04, 0xc1, 0xe0, 0x02, 0x8b, 0xc8, 0x05, 0x20,
                                  0x00, 0x00, 0x00, 0x03, 0xc3, 0x03, 0x00, 0x2b, 0xc1, 0xff, 0xe0};
constexpr int kEntryStubInstructions = 12;

// Whether the code at `code` is the entry stub, read a byte at a time up to the first that
// differs: code that is no stub may end sooner than the stub's length, and the bytes past
// its end belong to another block (freed, perhaps).
GUEST_CODE_READ inline bool IsEntryStub(const uint8_t* code) {
    for (std::size_t k = 0; k < sizeof kEntryStub; ++k)
        if (code[k] != kEntryStub[k]) return false;
    return true;
}

// `code` holds at least 16 readable bytes at guest address `addr`. Fills `op` (kind Bad
// when the bytes are outside the vocabulary) and answers its length (0 for Bad).
int Decode(const uint8_t* code, uint32_t addr, Op& op);
// The same, joining the instruction with the ones after it when they form one of the
// fused pairs (the op then spans them all, up to 16 bytes) or an x87 run (described in
// `run`, which the caller keeps for the op) or a run of integer instructions (described
// in `irun`, kept the same way), or the entry stub. `code` holds 96 readable bytes.
int DecodeFused(const uint8_t* code, uint32_t addr, Op& op, X87Run& run, IntRun& irun);

}  // namespace machine
