// machine/Decoder.h
#pragma once
// Decodes one instruction of the block-code vocabulary (the emit templates, with any
// registers in their ModRM and opcode register fields) into an Op.
#include "machine/Op.h"

namespace machine {

// The longest instruction the machine accepts; the op's guard covers all of its bytes.
constexpr int kMaxInstruction = 8;

// `code` holds at least 16 readable bytes at guest address `addr`. Fills `op` (kind Bad
// when the bytes are outside the vocabulary) and answers its length (0 for Bad).
int Decode(const uint8_t* code, uint32_t addr, Op& op);
// The same, joining the instruction with the ones after it when they form one of the
// fused pairs (the op then spans them all, up to 16 bytes) or an x87 run (described in
// `run`, which the caller keeps for the op) or a run of integer instructions (described
// in `irun`, kept the same way). `code` holds 96 readable bytes.
int DecodeFused(const uint8_t* code, uint32_t addr, Op& op, X87Run& run, IntRun& irun);

}  // namespace machine
