// devtools/compiler/CodeEmitter.cpp
#include "devtools/compiler/CodeEmitter.h"

#include "devtools/compiler/CompileError.h"
#include "blockcall/EmitTemplates.h"
#include "toolbox/memory/Memory.h"

namespace vorl {

// Keeps the compiled code in one handle that is locked high, with codeStart as its raw address.
// NewCodeBuffer has to run before emitCode, which writes a template at codeAddrOffset and moves
// that offset on. Growing may move the block, so hold offsets rather than pointers across emits.
Handle gMcod = nullptr;
Ptr codeStart = nullptr;
int32_t codeAddrOffset = 0;
int32_t mcodSize = 0;

namespace {
constexpr int16_t kErrNoMemory = 40;
}

void NewCodeBuffer(int32_t size) {
    DisposeCodeBuffer();
    gMcod = NewHandleClear(size);
    if (!gMcod) errorStr(kErrNoMemory, nullptr, nullptr);
    HLockHi(gMcod);
    codeStart = *gMcod;
    codeAddrOffset = 0;
    mcodSize = size;
}

void DisposeCodeBuffer() {
    if (gMcod) DisposeHandle(gMcod);
    gMcod = nullptr;
    codeStart = nullptr;
    codeAddrOffset = 0;
    mcodSize = 0;
}

void emitCode(int16_t templateNumber, Ptr* where) {
    if (codeAddrOffset > mcodSize - kCodeSpare) {
        // SetHandleSize may need to move the block, so the lock comes off first; codeStart is
        // stale afterwards and is reloaded before `at` is computed.
        HUnlock(gMcod);
        const Size size = GetHandleSize(gMcod) + kCodeGrowth;
        SetHandleSize(gMcod, size);
        if (MemError() != noErr) {
            HLock(gMcod);
            errorStr(kErrNoMemory, nullptr, nullptr);
        }
        HLockHi(gMcod);
        codeStart = *gMcod;
        mcodSize = static_cast<int32_t>(size);
    }
    Ptr at = codeStart + codeAddrOffset;
    if (where) *where = at;
    codeAddrOffset += emitWinMCOD(templateNumber, at);
}

}  // namespace vorl
