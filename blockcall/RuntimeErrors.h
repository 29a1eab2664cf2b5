// blockcall/RuntimeErrors.h
#pragma once
// The functions that compiled code calls when a check fails, and the target of every
// unbound slot. Each reports its run-time error through the machine's error interface,
// which ends the block's call; stackOver ends it by failure 1 even outside block code.
#include <cstdint>

void undefined();    // every unbound slot: run-time error 2
// The host-call address of `undefined`, the target of every slot without a function.
uint32_t UndefinedAddress();
void stackOver();    // slot 39: run-time error 30
void dimError();     // slot 11: run-time error 28
void nilArray();     // slot 38: run-time error 29
constexpr int16_t kErrUndefined = 2;
constexpr int16_t kErrIndex = 28;
constexpr int16_t kErrNilArray = 29;
constexpr int16_t kErrStack = 30;
