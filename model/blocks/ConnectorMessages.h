// model/blocks/ConnectorMessages.h
#pragma once
// The bound on nested connector-message deliveries. Blocks whose own handlers send on
// to each other around a loop would otherwise nest until the program's stack ran out:
// a delivery that would nest deeper is refused with the stack-overflow run-time error
// (30) and ends the propagation.
#include <cstdint>

// Below the machine's own bound on nested calls of block code (256), so that a loop of
// handlers always ends here with this error.
constexpr int32_t kMaxConnectorMsgDepth = 200;

// Deliveries now in progress, one inside another.
int32_t ConnectorMessageDepth();
