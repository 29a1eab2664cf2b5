// runtime/messages/ConnectorValues.cpp
#include "runtime/messages/ConnectorValues.h"

#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SimulateFlag.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrorHook.h"
#include "runtime/messages/BlockMessages.h"
#include "runtime/messages/BlockNumbers.h"

namespace {

// Guards the cast to CBlock: a number that names no object, or one of another kind, becomes null,
// which the indexed reads and writes test for.
CBlock* LibraryBlock(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    return obj != nullptr && obj->objKind == kObjLibraryBlock ? static_cast<CBlock*>(obj) : nullptr;
}

// The net of connector c of `obj`; null for a connector it does not have.
CNetList* ConnectorNet(CWorkShtObj* obj, int32_t c) {
    // The range is tested before c is narrowed to a byte, as a value such as 256 would otherwise
    // wrap round to connector 0. Null objects are accepted here, so callers can pass a lookup
    // result straight in.
    if (obj == nullptr || c < 0 || c >= obj->numCons) return nullptr;
    return obj->GetNetList(static_cast<uint8_t>(c));
}

}  // namespace

double GetIndexedConValue(int32_t c) {
    CBlock* b = CurrentBlock();
    return b != nullptr ? b->GetIndexedConVal(c) : 0.0;
}

void SetIndexedConValue(int32_t c, double value) {
    if (CBlock* b = CurrentBlock()) b->SetIndexedConVal(c, value);
}

double GetIndexedConValue2(int32_t n, int32_t c) {
    CBlock* b = LibraryBlock(n);
    return b != nullptr ? b->GetIndexedConVal(c) : 0.0;
}

void SetIndexedConValue2(int32_t n, int32_t c, double value) {
    if (CBlock* b = LibraryBlock(n)) b->SetIndexedConVal(c, value);
}

void SendConnectorMsgToBlock(int32_t n, int32_t c) {
    // The restriction is tested first, so a refused message reports error 221 without the block
    // being looked up.
    if (!ConnectorMsgsAllowed()) return;
    CWorkShtObj* obj = runtime::BlockObject(n);
    if (obj == nullptr) {
        runtime::RaiseRuntimeError(kErrNoBlock);
        return;
    }
    // A missing object is reported as error 149, but an existing object of another kind is passed
    // over without an error.
    if (obj->objKind != kObjLibraryBlock) return;
    // Cleared before delivery so that a break left from an earlier message does not carry into
    // this one, and again afterwards so that a break set by the receiver does not outlast the
    // call.
    gConMessageBreak = false;
    if (c >= 0 && c < obj->numCons)
        static_cast<CBlock*>(obj)->ReceiveConnectorMsg(kToAll, static_cast<int16_t>(c));
    else
        runtime::RaiseRuntimeError(kErrConnectorNumber);
    gConMessageBreak = false;
}

int32_t SimulateConnectorMsgs(int32_t flag) {
    if (gActiveModelWorkSht == nullptr) return 0;
    // Both the answer and the stored switch are reduced to 0 or 1, so a caller can pass the answer
    // back later to restore the setting. A flag of -3 is stored as 1.
    const int32_t previous = gActiveModelWorkSht->conMsgSimulation != 0 ? 1 : 0;
    gActiveModelWorkSht->conMsgSimulation = flag != 0 ? 1 : 0;
    return previous;
}

void MsgEmulationOptimize(int32_t flag) { gEmulationOptimize = static_cast<uint8_t>(flag & 0xFF); }

void GetSimulateMsgs(int32_t flag) {
    if (CBlock* b = CurrentBlock()) SetSimulateFlag(*b, static_cast<uint8_t>(flag & 0xFF));
}

void GetConnectorMsgsFirst(int32_t c) {
    CBlock* b = CurrentBlock();
    // ConnectorNet gives null for a null block, so b is a real block whenever this call is made.
    if (CNetList* net = ConnectorNet(b, c)) net->GetConMsgsFirst(b, c);
}

int32_t GetConnectedType(int32_t c) {
    CNetList* net = ConnectorNet(CurrentBlock(), c);
    return net != nullptr ? net->CalcNodeConType() : 0;
}

// Takes any object that has connectors, hierarchical blocks included, whereas the indexed value
// calls accept library blocks alone.
int32_t GetConnectedType2(int32_t n, int32_t c) {
    CNetList* net = ConnectorNet(runtime::BlockObject(n), c);
    return net != nullptr ? net->CalcNodeConType() : 0;
}
