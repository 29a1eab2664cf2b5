// runtime/messages/ConnectedBlocks.h
#pragma once
// The blocks and connectors on the net of a connector, as block code asks for them.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

constexpr int16_t kErrConBlocksArray = 135;
constexpr int16_t kErrConBlocksMemory = 136;
constexpr int16_t kErrTextBlockConnector = 198;

// Fills R (a dynamic two-column integer array) with the {block number, connector} pairs
// on the net of connector c of object n, an output connector first; answers the number
// of pairs.
int32_t GetConBlocks(int32_t n, int32_t c, KORVAN_ARRAY_PARAMS(r));

// The block number of the text block that labels the net of connector c of object n,
// following connecting objects (dots, connection objects) along the wires and connector
// texts out of hierarchical blocks; -1 when none is reached within 100 steps. Error 198
// for no object or connector.
int32_t GetConnectedTextBlock(int32_t n, int32_t c);
