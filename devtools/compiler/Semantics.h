// devtools/compiler/Semantics.h
#pragma once
// The glue between parser and code generator: semantic records, the value of each
// reduction, constant folding and the semantic action of each node kind.
#include "devtools/compiler/SemRec.h"

#include <cstdint>

namespace vorl {

extern int16_t pLevel;            // 0 outside bodies, 1 inside a handler or function body
extern SemRec* globalTree;        // the node being handed to the current action
extern int32_t gSemCtr;           // live semantic records

SemRec* new_sem(int16_t kind);
// Frees a record and, for node kinds, its children first; string records stay (their
// text lives in the string table).
void disp_semp(SemRec* r);

SemRec* make_node(int16_t kind, int16_t production);
SemRec* make_tree(int16_t production);
void typeCheck(SemRec* node);
bool binop(int16_t kind);
// Called by the parser at each reduction while the right side is on the value stack.
SemRec* apply(int16_t production);
void end_sem();
// Resets the compiler before a compile.
void inittables();

// The action of a node kind: receives the reduction's value, returns what replaces it.
using SemanticAction = SemRec* (*)(SemRec* node);
// Installs the action of a node kind (the declaration actions are installed by
// inittables; the code generator installs the statement actions).
void SetSemanticAction(int16_t kind, SemanticAction action);

// Called by inittables after its own resets, for the later stages' resets.
using ResetProc = void (*)();
extern ResetProc gCodeGenReset;

}  // namespace vorl
