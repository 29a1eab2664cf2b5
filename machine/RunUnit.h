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

// What a run gives every handler it enters.
struct RunFacts {
    uint32_t globals = 0;    // ESI
    uint32_t stackTop = 0;   // ESP: the slot of the return address to the host
};

// Off, runs call the handlers' own units (the results are the same). On unless
// KORVAN_NO_RUN_UNITS is set in the environment.
extern bool gRunUnits;

// The most bytes above EDI a unit made for runs reaches without a check of its own.
constexpr uint32_t kMaxContextReach = 1u << 16;

// The unit for runs of the handler at `handler`, or null where its first instruction is not
// one such a unit makes. Called at Unit::FromRun as the run calls any unit, with the registers
// the run sets (ESI and ESP the facts' values, EDI a context the unit's reach fits), and comes
// back the same ways: to the run at the handler's return to the host, else out its own way.
std::unique_ptr<Unit> TranslateForRuns(uint32_t handler, const RunFacts& facts, const GuestBounds& bounds,
                                       HostCodeSpace& space);

}  // namespace machine
