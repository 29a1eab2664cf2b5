// runtime/messages/BlockMessages.h
#pragma once
// Block code sends messages to other blocks: one of their messages straight by block
// number, or a connector message along the net of one of its own connectors.
#include <cstdint>

#include "toolbox/MacTypes.h"

// When 1, connector messages may only be sent in simulation phases 0, 4 and 5.
extern Boolean gRestrictConnectorMsgs;

constexpr int16_t kErrRestrictedConMsg = 221;

// Reports error 221 and answers false when connector messages are restricted to phases
// 0, 4 and 5 and the run is in another one.
bool ConnectorMsgsAllowed();

// Runs message m of object n's code; a failure of the receiver ends the sender too.
void SendMsgToBlock(int32_t n, int32_t m);
// Runs message m in hierarchical block n (which passes it to the blocks inside); other
// objects are not sent it.
void SendMsgToHBlock(int32_t n, int32_t m);
// A connector message from connector c of the current block to the inputs, outputs or
// all connectors on its net.
void SendMsgToInputs(int32_t c);
void SendMsgToOutputs(int32_t c);
void SendMsgToAllCons(int32_t c);
void ConnectorMsgBreak();
void RestrictConnectorMsgs(int32_t flag);
// The connector count of object n, 0 without one.
int32_t GetNumCons(int32_t n);
