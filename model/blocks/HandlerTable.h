// model/blocks/HandlerTable.h
#pragma once
// The message handler table of compiled block code: right after the entry stub, one
// 32-bit offset per message, each leading to code that lies after the table. The entry
// stub indexes the table by the message number without a bound, so a message at or past
// the table's end must never be sent.
#include <cstdint>

#include "toolbox/MacTypes.h"

// The number of entries of the table in the code `code` of `size` bytes: entries are
// counted until one would overlap the nearest handler that an earlier entry names, or
// the code's end. 0 when the code is shorter than the entry stub.
int32_t HandlerTableSize(const unsigned char* code, int32_t size);
// The first `enough` entries at most.
int32_t HandlerTableSize(const unsigned char* code, int32_t size, int32_t enough);
// True when the table of the loaded code `code` has an entry for `message`.
bool HandlerTableHolds(Handle code, int32_t message);
// The same for code whose block type gives it `codeLoad` (CVocab::codeLoad): the table's
// size is kept per loaded code and worked out again when the load, the handle, its block
// or its size changes.
bool HandlerTableHolds(Handle code, int32_t message, uint32_t codeLoad);
// True when `message`, which the table of the loaded code `code` holds, leads to a handler
// that is only `mov eax, 0; ret` (the code generator's handler of every message a block
// type does not handle): entering it changes nothing but the registers the entry stub and
// it set, and every entry into block code sets those afresh, so the call need not be made.
bool HandlerIsEmpty(Handle code, int32_t message);
// Where the table of loaded code `code` (of `codeLoad`, as for HandlerTableHolds) leads
// `message`: nowhere (the table does not reach it), to the empty handler, or to a handler.
// Which handlers are empty is kept beside the table's size: a phase message sent to every
// block of a large model mostly reaches the empty handler.
enum class HandlerReach : uint8_t { kNone, kEmpty, kHandler };
HandlerReach ReachOf(Handle code, int32_t message, uint32_t codeLoad);
