// blockcall/GlobalsRecord.cpp
#include "blockcall/GlobalsRecord.h"

#include <cstring>

#include "blockcall/Trampoline.h"
#include "machine/Machine.h"
#include "blockcall/GlobalDefs.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/RuntimeErrors.h"
#include "toolbox/memory/Arena.h"

namespace {

globRec& PlaceGlobals() {
    // Kept below 2 GiB at a fixed place: block code holds its address in 32 bits.
    static_assert(sizeof(globRec) < machine::kStackBytes);
    return *reinterpret_cast<globRec*>(static_cast<uintptr_t>(arena::ReservedStretch(2).base));
}

uint8_t* RecordBytes() { return reinterpret_cast<uint8_t*>(&globals); }

// Errors that the library's functions raise go the way of the machine's own: to the
// program's reporter, and the block's call ends.
void RaiseThroughMachine(int32_t number, const char* context) {
    machine::Machine::Get().Abandon(static_cast<int16_t>(number), context ? context : "");
}

}  // namespace

globRec& globals = PlaceGlobals();

uint32_t GlobalsAddress() { return arena::AddressOf(&globals); }

uint32_t SlotTarget(int slot) {
    if (!IsSlot(slot)) return 0;
    uint32_t v;
    std::memcpy(&v, RecordBytes() + SlotTargetOffset(slot), 4);
    return v;
}

void SetSlotTarget(int slot, uint32_t address) {
    if (!IsSlot(slot)) return;
    const uint8_t marker[2] = {0xF9, 0x4E};
    std::memcpy(RecordBytes() + SlotTargetOffset(slot) - 2, marker, 2);
    std::memcpy(RecordBytes() + SlotTargetOffset(slot), &address, 4);
}

void InitGlobals() {
    std::memset(RecordBytes(), 0, sizeof(globRec));
    const uint32_t none = UndefinedAddress();
    for (int slot = 0; slot <= 2181; ++slot)
        if (IsSlot(slot)) SetSlotTarget(slot, none);
    globals.stackLimit = machine::Stack().high - kStackReserve;
    FillGlobalDefs();
    myEveryRa3 = GlobalsAddress();
    if (!runtime::gRuntimeErrorHandler) runtime::SetRuntimeErrorHandler(RaiseThroughMachine);
}
