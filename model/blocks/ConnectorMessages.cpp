// model/blocks/ConnectorMessages.cpp
// Messages that travel along connections: sent from one connector of a block, received
// by the blocks at the other ends, either by their own handlers or by the built-in
// emulation (pull fresh inputs, simulate, push outputs).
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ConnectorMessages.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocks/ErrorReporter.h"
#include "blockcall/RuntimeErrors.h"

namespace {

int32_t gConnectorMsgDepth = 0;

// Counts one level of nested delivery for as long as it lives.
class DeliveryLevel {
public:
    DeliveryLevel() { ++gConnectorMsgDepth; }
    ~DeliveryLevel() { --gConnectorMsgDepth; }
    DeliveryLevel(const DeliveryLevel&) = delete;
    DeliveryLevel& operator=(const DeliveryLevel&) = delete;
};

constexpr uint8_t kFreshSlot = 3;

uint8_t* SlotFlag(CWorkSht* ws, int32_t slot) {
    if (ws == nullptr || ws->nodeTrack == nullptr || slot <= 0 || slot >= ws->ValueCapacity())
        return nullptr;
    return reinterpret_cast<uint8_t*>(*ws->nodeTrack) + kNodeTrackFlags + slot;
}

}  // namespace

int32_t ConnectorMessageDepth() { return gConnectorMsgDepth; }

// SIMULATE during a propagation. Outside a run the call loads and unloads the code, and
// unloading clears the message guard; the guard is put back so that the propagation
// still knows the block is in it when the message comes round again.
Boolean CBlock::Simulate() {
    const uint8_t guard = messageGuard;
    const Boolean failed = CallMod(SIMULATE, gSimulation, true);
    messageGuard = guard;
    return failed;
}

void CBlock::SendConnectorMsg(int16_t routing, uint8_t con) {
    CNetList* net = GetNetList(con);
    if (net == nullptr)
        return;
    gConMessageBreak = false;
    if (routing == kToInputs && GetConInOut(con) == 0) {
        if (net->nobodyListens == 0)
            net->nobodyListens = net->NetSendConnectorMsg(routing, this, con) ? 1 : 0;
    } else {
        net->NetSendConnectorMsg(routing, this, con);
    }
    gConMessageBreak = false;
}

void CBlock::ReceiveConnectorMsg(int16_t, int16_t con) {
    // Handlers that send on to each other around a loop would nest without end.
    if (gConnectorMsgDepth >= kMaxConnectorMsgDepth) {
        gConMessageBreak = true;
        postErrorJmp(kErrStack, nullptr);
        return;
    }
    DeliveryLevel level;

    if (conMsgBase != 0) {
        if (CallMod(static_cast<int16_t>(conMsgBase + con), gSimulation, false))
            userAbort();
        return;
    }
    if (gActiveModelWorkSht == nullptr || gActiveModelWorkSht->conMsgSimulation == 0)
        return;

    if (messageGuard != 0) {
        // The message came back to a block that is propagating: simulate once more.
        const uint8_t flag = simulateFlag;
        simulateFlag = 1;
        if (gSimulateMsgsPhase && Simulate())
            userAbort();
        if (gShowBlockMessages)
            SelectWkObj(false, false);
        simulateFlag = flag;
        return;
    }

    messageGuard = 1;
    if (gShowBlockMessages)
        SelectWkObj(false, false);
    const uint8_t k = static_cast<uint8_t>(con);
    const bool arrivedAtInput = GetConInOut(k) == 0;
    bool broken = false;

    // Pull: ask the outputs that feed the other inputs.
    if (gEmulationOptimize && arrivedAtInput)
        if (CNetList* net = GetNetList(k))
            if (uint8_t* flag = SlotFlag(itsWorkSht, net->GetNodeStorageIndex()))
                *flag = kFreshSlot;
    for (int j = 0; j < numCons && !broken; ++j) {
        const uint8_t c = static_cast<uint8_t>(j);
        if (c == k || GetConInOut(c) != 0)
            continue;
        if (gEmulationOptimize) {
            CNetList* net = GetNetList(c);
            if (net == nullptr)
                continue;
            const uint8_t* flag = SlotFlag(itsWorkSht, net->GetNodeStorageIndex());
            if (gSimulation && arrivedAtInput && flag != nullptr && *flag == kFreshSlot)
                continue;
        }
        SendConnectorMsg(kToOutput, c);
        broken = gConMessageBreak;
    }

    if (!broken) {
        const uint8_t flag = simulateFlag;
        simulateFlag = 1;
        if (gSimulateMsgsPhase && Simulate()) {
            messageGuard = 0;
            userAbort();
        }
        if (gShowBlockMessages)
            SelectWkObj(false, false);
        simulateFlag = flag;

        // Push: tell the inputs that the outputs feed.
        const bool push = !gEmulationOptimize || !gSimulation || arrivedAtInput;
        for (int j = 0; push && j < numCons; ++j) {
            const uint8_t c = static_cast<uint8_t>(j);
            if (c == k || GetConInOut(c) == 0)
                continue;
            SendConnectorMsg(kToInputs, c);
            if (gConMessageBreak)
                break;
        }
    }

    messageGuard = 0;
    if (gShowBlockMessages && executing == 0) {
        selected = 0;
        if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) {
            WorksheetView& view = TheWorksheetView();
            view.PreparePane(itsWorkSht->pane);
            Rect r;
            GetModWhere(&r, false, false);
            view.DrawArea(itsWorkSht->pane, &r);
        }
    }
}

void CBlock::GetConMsgsFirst(uint8_t con) {
    if (itsWorkSht == nullptr)
        return;
    if (CNetList* net = itsWorkSht->NetAt(GetNode(con)))
        net->GetConMsgsFirst(this, con);
}
