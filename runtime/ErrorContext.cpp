// runtime/ErrorContext.cpp
#include "runtime/ErrorContext.h"

#include "devtools/emit/Trampoline.h"
#include "machine/Machine.h"

namespace {
ErrorContextHooks gHooks;
}

void SetErrorContextHooks(const ErrorContextHooks& hooks) { gHooks = hooks; }
const ErrorContextHooks& GetErrorContextHooks() { return gHooks; }

CBlock* CurrentBlock() {
    if (myEveryRa4 == 0) return nullptr;
    const machine::Machine& m = machine::Machine::Get();
    // The range is tested first, so a context address outside the arena gives null and does not
    // reach Read32.
    if (!m.Readable(myEveryRa4 + 8, 4)) return nullptr;
    // The block's address is held in four bytes.
    return reinterpret_cast<CBlock*>(static_cast<uintptr_t>(m.Read32(myEveryRa4 + 8)));
}
