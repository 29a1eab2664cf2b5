// runtime/RuntimeErrors.h
#pragma once
// The functions that compiled code calls when a check fails, and the target of every
// unbound slot. Each reports its run-time error through the machine's error interface,
// which ends the block's call; stackOver ends it by failure 1 even outside block code.
#include <cstdint>
#include <string>

void undefined();    // every unbound slot: run-time error 2
// The host-call address of `undefined`, the target of every slot without a function.
uint32_t UndefinedAddress();
void stackOver();    // slot 39: run-time error 30
void dimError();     // slot 11: run-time error 28
void nilArray();     // slot 38: run-time error 29
// Slots 24, 26, 219, 29: the failed index or nil-array check of a statement, with the
// array's name code, the source line and the include number.
void dimError2(int32_t nameCode, int32_t line, int32_t include);
void nilArray2(int32_t nameCode, int32_t line, int32_t include);
void dimErrorV5(int32_t nameCode, int32_t line, int32_t include);
void nilArrayV5(int32_t nameCode, int32_t line, int32_t include);

constexpr int16_t kErrUndefined = 2;
constexpr int16_t kErrIndex = 28;
constexpr int16_t kErrNilArray = 29;
constexpr int16_t kErrStack = 30;

// The name of an array from the name code of a failed check: a code from 0x8000 holds up
// to four characters, high byte first; a negative code names a dialog item and a positive
// one below 0x8000 a variable of the running block's type.
std::string ArrayNameFromCode(int32_t nameCode);
// What follows the message of an array check: the array's name, the source line and, for
// a statement in an include file, its number or (includeByName) its name. The reporter
// puts item 28 or 29 of list 310 before it.
std::string ArrayCheckSuffix(int32_t nameCode, int32_t line, int32_t include, bool includeByName);
