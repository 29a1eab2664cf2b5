// runtime/messages/ConnectorValues.h
#pragma once
// Connector values by index, the switches of connector messages, and the type of the net
// a connector lies on, for block code.
#include <cstdint>

constexpr int16_t kErrConnectorNumber = 148;
constexpr int16_t kErrNoBlock = 149;

// The current block's connector c (error 147 from the block when out of range).
double GetIndexedConValue(int32_t c);
void SetIndexedConValue(int32_t c, double value);
// The same for library block n; other objects read 0 and ignore the write.
double GetIndexedConValue2(int32_t n, int32_t c);
void SetIndexedConValue2(int32_t n, int32_t c, double value);

// Library block n receives a connector message on connector c as from all directions.
void SendConnectorMsgToBlock(int32_t n, int32_t c);
// Stores (flag != 0) as the active worksheet's connector-message emulation switch and
// answers its previous value.
int32_t SimulateConnectorMsgs(int32_t flag);
void MsgEmulationOptimize(int32_t flag);
// The current block receives SIMULATE only while its flag is not 0.
void GetSimulateMsgs(int32_t flag);
// Connector c of the current block is the first on its net to hear connector messages.
void GetConnectorMsgsFirst(int32_t c);
// The connector type of the net of connector c (of the current block, or of object n);
// 0 when unconnected.
int32_t GetConnectedType(int32_t c);
int32_t GetConnectedType2(int32_t n, int32_t c);
