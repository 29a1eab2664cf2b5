// devtools/compiler/Declarations.h
#pragma once
// Declarations: storage for every declared name (block data, frame, dynamic-array
// handles), function declarations with their parameter descriptors, and the opening and
// closing of handler and function scopes.
#include "blockcall/GlobalsRecord.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Symbol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorl {

// Declaration state, reset per compile.
extern uint8_t globType;
extern int16_t numDims;
extern int32_t staticAddr, staticAddr8, staticAddr10;
extern int32_t frameAddr;
extern int16_t handleNum;
extern std::vector<Symbol*> relinkStaticVars;
extern int32_t numMstt;
extern bool stillDeclVars;
extern int32_t funcFirstLine;
extern Symbol* funcID;
extern Symbol* mainSymp;
extern bool userFunction;
extern bool hasReturned;
extern bool createUsed;
extern int32_t createOffset;   // handler-table entry of message 0
extern int32_t dataStat;
extern bool scriptConMsg;             // a handler for a connector was compiled
extern bool gHasDragCloneToBlockMsg;  // a handler named DRAGCLONETOBLOCK was compiled       // the block data's size as the compile driver records it

// Code state that the compile driver sets up: stack checks in handler prologues (on for
// blocks), and the bounds of the handler table in the code (empty when there is none).
extern bool generateStackCheck;
extern int32_t beginJumpTable, endJumpTable;
extern int32_t prologueOffset;    // code offset of the current body's prologue

// Offsets in the globals record that prologues reach: the stack limit, and the target
// field of slot 39 (`stackOver`).
constexpr int32_t kStackLimitOffset = offsetof(globRec, stackLimit);
constexpr int32_t kStackOverOffset = SlotTargetOffset(39);

// What the code generator and the compile driver do at a body's entry: reset the
// registers, and emit a debugger line hook (the value's top four bits mark an entry).
// `realFunc` is a function definition's entry (its parameters, the comparison with its
// declaration and its entry code), reached from the REALFUNC action.
struct BodyHooks {
    void (*resetRegisters)() = nullptr;
    void (*emitDebuggerCode)(int32_t value) = nullptr;
    SemRec* (*realFunc)(SemRec* node) = nullptr;
};
extern BodyHooks gBodyHooks;

// The size in bytes of a math type.
int32_t TypeSize(uint8_t mathType);
// The frame size of a parameter of that type and dimension count.
int32_t ParmFrameSize(uint8_t kind, uint8_t mathType, uint8_t dimCount);

uint8_t transMathType(const SemRec* typeNode);
SemRec* varDecl(SemRec* node);
void declareVars(SemRec* list);
int16_t getDeclDims(Symbol* sym, const SemRec* dimList);
SemRec* fwdEnd(SemRec* node, bool dispose);
void makeParmList(Symbol* fsym, const SemRec* list, int checkMode);
SemRec* messDecl(SemRec* node);
SemRec* messEnd(SemRec* node);
void RelinkStaticVarsNow();

// Resets the declaration state and installs the declaration actions.
void ResetDeclarations();

}  // namespace vorl
