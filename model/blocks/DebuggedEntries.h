// model/blocks/DebuggedEntries.h
#pragma once
// The entries of a step's quiet stretch into code compiled with debugging make the
// debugger's statement record ready before each call and take the call's own record off
// after it (DebuggerRecordForEntry, DebuggerCutEntryRecord). While the stretch's facts
// stand that is a few stores, made here in the caller's loop; the whole way stays out of
// line in DebuggerEntry.cpp.
#include <cstdint>

#include "blockcall/BlockMessages.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CFastStack.h"
#include "machine/Machine.h"
#include "machine/Translator.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/CVocab.h"

// What the debugger's short way (DebuggerCallWithoutStop) and the entries share.
struct DebuggedEntryState {
    // The record the short way arms for the statements after it (see machine::QuickRecord).
    machine::QuickRecord record;
    // The machine's count at which the short way last found its block debuggable (never a
    // count: found nothing that holds).
    uint64_t seenCount = ~uint64_t{0};
    // The stretch's facts (DebuggerRecordForEntry): the machine's count as the last
    // entry's record came off, and whether the entry under way is armed with no debugger
    // window to hide.
    uint64_t afterCount = ~uint64_t{0};
    bool holds = false;
};
extern DebuggedEntryState gDebuggedEntries;

// DebuggerRecordForEntry's whole way, where the stretch's facts do not stand (DebuggerEntry.cpp).
machine::QuickRecord* DebuggerRecordForEntryWhole(CBlock* block, CFastStack* stack) noexcept;

// The record DebuggerCallWithoutStop arms, made ready for an entry of `entries` into the
// code of `block`, whose context myEveryRa4 holds, as the short way of that code's first
// call would make it: the entry arms it (machine::EntryStretch::CallNext), and that call
// and the next ones are made in place. `stack`: the active model's debugger call stack as
// the caller read it, no host code having run since. Null where the short way would not
// arm it. The stretch's facts stand where the entry before this one ended warm
// at the count the machine is at, its record came off in place, and the request, the
// debugger's quiet and the stack are as they were: only what belongs to the block is set.
[[gnu::always_inline]] inline machine::QuickRecord* DebuggerRecordForEntry(CBlock* block, CFastStack* stack,
                                                                           const machine::EntryStretch& entries) noexcept {
    DebuggedEntryState& d = gDebuggedEntries;
    machine::QuickRecord& r = d.record;
    if (myEveryRa4 != 0 && block != nullptr && block->itsVocab != nullptr && block->currentMessage != BLOCKREAD &&
        block->itsVocab->Res(kVocabVORL) != nullptr && entries.Owner().InstructionCount() == d.afterCount &&
        entries.Warm() && (gDebugState | static_cast<int32_t>(r.pushBitsA)) == kDebugRunToBreakpoint &&
        gStopDebugging == 0 && stack != nullptr && r.copyFrom == &stack->numItems) [[likely]] {
        r.armedCount = ~uint64_t{0};
        // The machine arms it for this entry, which vouches for nothing; the entry moves the
        // count past any at which the short way saw a block.
        r.pushEmpty = 0;
        r.stopLines = BreakpointLinesFor(block->globalIndex);
        r.armedEdi = myEveryRa4;
        r.armedWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
        r.pointer = block;
        r.pushWord0 = block->globalIndex;
        d.holds = true;
        return &r;
    }
    return DebuggerRecordForEntryWhole(block, stack);
}

// After an entry made with that record in which no host code ran: cuts `stack` as the end
// of a block call cuts the debugger's call stack where that is only stores (the entry left
// one record, its function's, and the model shows no debugger window to hide) and answers
// true; else nothing changed and the caller's whole way cuts it. The cut goes by the count
// alone, as that one's: the record's words stay in their slots, for the abort alert's Debug.
[[gnu::always_inline]] inline bool DebuggerCutEntryRecord(CFastStack* stack, const machine::EntryStretch& entries) noexcept {
    DebuggedEntryState& d = gDebuggedEntries;
    d.afterCount = ~uint64_t{0};
    if (!d.holds || stack == nullptr || stack->numItems != kDebugRecordWords) [[unlikely]]
        return false;
    gDebuggerLastStackNumItems = kDebugRecordWords;
    stack->numItems = 0;
    gDebugState = kDebugRunToBreakpoint;
    if (entries.Warm()) d.afterCount = entries.Owner().InstructionCount();
    return true;
}
