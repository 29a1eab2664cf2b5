// devtools/compiler/CodeEmitter.h
#pragma once
// The code buffer of a compile: every instruction of compiled Vorl code is one of the
// emit templates, appended here and patched in place by the code generator.
#include "toolbox/MacTypes.h"

#include <cstdint>

namespace vorl {

extern Handle gMcod;              // the compiled code, locked while it grows
extern Ptr codeStart;             // its start
extern int32_t codeAddrOffset;    // the next free offset
extern int32_t mcodSize;          // its size

constexpr int32_t kCodeSpare = 1024;      // kept free past the end for operand patches
constexpr int32_t kCodeGrowth = 65536;

// Appends template `templateNumber` and stores where it was written in *where (for the
// caller's patches); grows the buffer by 64 KB once fewer than 1,024 bytes remain
// (error 40 when it cannot).
void emitCode(int16_t templateNumber, Ptr* where);

// Starts a code buffer of `size` bytes (locked high); disposes of the previous one.
void NewCodeBuffer(int32_t size);
void DisposeCodeBuffer();

}  // namespace vorl
