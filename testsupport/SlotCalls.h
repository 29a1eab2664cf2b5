// testsupport/SlotCalls.h
#pragma once
// Block code built by tests that calls run-time functions as compiled blocks do: through
// a slot of the jump tables and callEveryOne (slot 44), with the arguments on the stack.
#include <cstdint>
#include <iterator>
#include <vector>

#include "blockcall/tests/TestAssembler.h"
#include "blockcall/GlobalsRecord.h"

namespace testsupport {

constexpr int kCallEveryOneSlot = 44;

// Appends the call of `slot`, which takes the `argumentBytes` pushed before it.
inline void EmitSlotCall(testasm::Block& b, int slot, uint32_t argumentBytes) {
    const size_t call = b.T(34);
    b.Put32(call + 2, SlotTargetOffset(slot));
    b.Put32(call + 8, SlotTargetOffset(kCallEveryOneSlot));
    b.Put32(call + 14, argumentBytes);
}

// Block code whose message 0 pushes `args` (words, in memory order) and calls `slot`;
// with `real` the call's REAL result is stored at [edi + 32]. Answers the placed code.
inline uint32_t SlotCallCode(int slot, const std::vector<uint32_t>& args, bool real) {
    testasm::Block b(1);
    const size_t handler = b.Size();
    b.Put16(b.T(62) + 1, 16);
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) b.Put32(b.T(47) + 1, *it);
    EmitSlotCall(b, slot, static_cast<uint32_t>(4 * args.size()));
    if (real) {
        const size_t store = b.T(67);   // fstp qword [edi + 32]
        b.RmOnly(store + 1, testasm::EDI);
        b.Put32(store + 2, 32);
    }
    b.T(4);
    b.Entry(0, handler);
    return b.Place();
}

// Block code with a handler for each (message, slot) pair that calls the slot with
// (the block, the message) and returns; `tableSize` messages in its handler table.
inline std::vector<uint8_t> MessageCallCode(int tableSize, const std::vector<std::pair<int, int>>& handlers) {
    testasm::Block b(tableSize);
    for (auto [message, slot] : handlers) {
        const size_t at = b.Size();
        b.Put16(b.T(62) + 1, 16);                                 // enter 16, 0
        b.Put32(b.T(47) + 1, static_cast<uint32_t>(message));     // push the message
        const size_t push = b.T(32);                              // push [edi + 8]: the block
        b.RmOnly(push + 1, testasm::EDI);
        b.Put32(push + 2, 8);
        EmitSlotCall(b, slot, 8);
        b.T(2);                                                   // result 0, leave, return
        b.Entry(message, at);
    }
    return b.Code();
}

}  // namespace testsupport
