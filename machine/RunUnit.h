// machine/RunUnit.h
#pragma once
// A block's message handler translated for the runs of entries that call it (EntryRun). A
// run enters every handler with the same globals base in ESI and the same stack top in ESP,
// a context in EDI that lies in the arena above the machine stack, and takes back only EAX
// where the handler returns to it. Knowing that, the unit reaches the frame, the globals
// record and the context without a check of the arena, keeps what it can work out in its
// code and registers, and leaves the flags, the x87 status and the registers to be stored
// only where it hands the call back to the machine. There the guest state is exactly the one
// the handler's code leaves at that instruction, and the machine goes on from it.
//
// The unit covers the handler's straight code and its forward branches. It leaves for the
// machine at anything else: a host call other than a system function it compiles in place,
// a branch back, an instruction it does not make, an access a check does not find in the
// arena, a store into decoded code.
#include <cstdint>
#include <memory>

#include "machine/HostCode.h"
#include "machine/Translator.h"

namespace machine {

// What a run gives the handler of one entry (an address and a message) every time it enters
// it: the registers and flags the block's entry stub leaves there.
struct RunFacts {
    uint32_t globals = 0;    // ESI
    uint32_t stackTop = 0;   // ESP: the slot of the return address to the host
    uint32_t eax = 0, ecx = 0, ebx = 0;
    uint16_t flags = 0;      // the stub's last subtraction's, as a unit's record keeps them
    // The machine's x87 condition bits, which the record holds for an entry the unit leaves
    // before any compare of its own.
    const uint16_t* cc = nullptr;
    // The code map as units address it (UnitState::map), and where from the machine (which
    // RBP holds) its EAX and its count of instructions lie.
    const uint8_t* map = nullptr;
    int32_t eaxAt = 0, executedAt = 0;
    // The machine, which RBP holds: words near it are reached from RBP without their address
    // in a register first.
    const void* machine = nullptr;
};

// Off, runs call the handlers' own units (the results are the same). On unless
// KORVAN_NO_RUN_UNITS is set in the environment.
extern bool gRunUnits;

// The most bytes above EDI a unit made for runs reaches without a check of its own.
constexpr uint32_t kMaxContextReach = 1u << 16;

// The unit for runs of the handler at `handler`, or null where it would leave every call
// early. Called at Unit::FromRun with R15 the context (whose first ContextReach() bytes lie in
// the arena above the machine stack), R10 and R13 EDX and EBP, RBP the machine, RDI the
// record, the stack frame the entry stub finds laid (the word its call leaves below it the
// unit stores itself), and below the caller's stack the words a unit's way out pops into RBX,
// RBP, R13, R14 and R15 (see Unit::FromRun). It gives back RBX, RBP and R12, and comes back
// with ZF set where the handler returns to the host, the machine's EAX and count of
// instructions made (the count with the entry stub's and the return's); else with ZF clear
// and EAX a UnitExit, RBX, RBP, R13, R14 and R15 popped and the guest state in the record.
std::unique_ptr<Unit> TranslateForRuns(uint32_t handler, const RunFacts& facts, const GuestBounds& bounds,
                                       HostCodeSpace& space);

}  // namespace machine
