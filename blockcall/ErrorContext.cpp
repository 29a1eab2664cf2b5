// blockcall/ErrorContext.cpp
#include "blockcall/ErrorContext.h"

#include "blockcall/Trampoline.h"
#include "machine/Machine.h"

// Reads the running block's 32-bit address from machine memory, once all four bytes prove
// readable, and widens it to a host pointer.
CBlock* CurrentBlock() {
    if (myEveryRa4 == 0) return nullptr;
    const machine::Machine& m = machine::Machine::Get();
    if (!m.Readable(myEveryRa4 + kContextBlockAt, 4)) return nullptr;
    return reinterpret_cast<CBlock*>(static_cast<uintptr_t>(m.Read32(myEveryRa4 + kContextBlockAt)));
}
