// model/blocks/ErrorReporter.h
#pragma once
// The run-time error reporter: a number of string list 310 (or a text) completed with
// the block and the message that were running, shown in the program's error alert.
// Inside block code `postErrorJmp` then leaves the block's call by failure 1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolbox/MacTypes.h"

class CBlock;

constexpr int16_t kRuntimeErrorList = 310;
constexpr int16_t kRuntimeFragmentList = 500;   // joints of the messages (items 54-57, 100-102)

// Number 0 with a null text shows nothing. The text (when given) replaces the message.
void postError(int16_t number, ConstStr255Param text, int16_t unused = 0);
// Remembers the block in gAbortedBlock, shows the message, and inside block code raises
// failure 1 with message 1; outside block code returns.
void postErrorJmp(int16_t number, ConstStr255Param text, int16_t unused = 0);

// Writes `message` followed by the block context into `dest` (`size` bytes, at least 2)
// and answers it turned into a length-prefixed string, cut to 255 characters and to
// the buffer.
unsigned char* makeErrStr(char* dest, size_t size, const char* message);
// The name of message `message` of `block` for a report; empty outside block code.
void makeMsgNameStr(CBlock* block, int16_t message, Str255 dest);

// When `data` is null: postErrorJmp with "Calling <name> with an unallocated dynamic
// array". Answers true when the array has data.
bool checkArray(const void* data, const char* name);

// Makes postErrorJmp the machine's error reporter and the running block and its block
// type's debugging flag known to the error alert. Errors of the machine and the library
// arrive as (number, text): a number above 0 with a text is item `number` of list 310
// followed by the text. It also names translated units for the profiler's map
// (NameTranslatedUnit). Removing puts all back to their defaults.
void InstallRuntimeErrorReporting();
void RemoveRuntimeErrorReporting();
// A translated unit's name in the profiler's map: the block type, message and offset of
// the innermost block call whose code holds `entry`; empty when that is another's code.
std::string NameTranslatedUnit(uint32_t entry);
// The blocks' side of the error alert's context, which InstallRuntimeErrorReporting sets.
class ErrorAlertContext;
ErrorAlertContext& TheBlockErrorContext();

// The block type of `block` was compiled for debugging (its header's debug flag); false
// for a null block or one without a block type.
Boolean CompiledForDebugging(CBlock* block);
