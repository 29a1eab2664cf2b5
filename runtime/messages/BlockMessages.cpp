// runtime/messages/BlockMessages.cpp
#include "runtime/messages/BlockMessages.h"

#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/AbortPoll.h"
#include "runtime/messages/BlockNumbers.h"

Boolean gRestrictConnectorMsgs = false;

// Reports error 221 (leaving the block's call inside block code) and answers false when
// connector messages are restricted to phases 0, 4 and 5 and the run is in another one.
bool ConnectorMsgsAllowed() {
    if (gRestrictConnectorMsgs == 1 && gSimulationPhase != 0 && gSimulationPhase != 4 &&
        gSimulationPhase != 5) {
        runtime::RaiseRuntimeError(kErrRestrictedConMsg);
        return false;
    }
    return true;
}

namespace {

void SendFromCurrent(int16_t routing, int32_t c) {
    if (!ConnectorMsgsAllowed()) return;
    CBlock* b = CurrentBlock();
    // A connector number outside the byte the block keeps its connectors by names none.
    if (b == nullptr || c < 0 || c > 255) return;
    b->SendConnectorMsg(routing, static_cast<uint8_t>(c));
}

}  // namespace

void SendMsgToBlock(int32_t n, int32_t m) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind == kObjHBlock) return;
    const auto message = static_cast<int16_t>(m);
    Boolean failed;
    if (obj->objKind == kObjLibraryBlock)
        failed = static_cast<CBlock*>(obj)->CBlock::CallMod(message, gSimulation, true);
    else
        failed = obj->CallMod(message, gSimulation, true);
    if (failed) userAbortCode();
}

void SendMsgToHBlock(int32_t n, int32_t m) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr || obj->objKind != kObjHBlock) return;
    if (obj->CallMod(static_cast<int16_t>(m), gSimulation, true)) userAbortCode();
}

void SendMsgToInputs(int32_t c) { SendFromCurrent(kToInputs, c); }
void SendMsgToOutputs(int32_t c) { SendFromCurrent(kToOutput, c); }
void SendMsgToAllCons(int32_t c) { SendFromCurrent(kToAll, c); }

void ConnectorMsgBreak() { gConMessageBreak = true; }

void RestrictConnectorMsgs(int32_t flag) { gRestrictConnectorMsgs = static_cast<uint8_t>(flag & 0xFF); }

int32_t GetNumCons(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    return obj != nullptr ? obj->numCons : 0;
}
