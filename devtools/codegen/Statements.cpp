// devtools/codegen/Statements.cpp
// Statements: conditions, loops with their abort polls, switch tables, BREAK, CONTINUE,
// GOTO and labels, ABORT, and the installation of the statement actions.
#include "devtools/codegen/CodeGen.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"

#include <algorithm>

namespace vorl {

namespace {

// Turns parsed statements into machine code in a single pass, one action per node kind. Since
// targets are often unknown when a jump is emitted, an action stores the jump's field or the
// current code offset in its node's codePos and returns the node; the action for the whole
// statement later reads its children and patches the distances. BREAK and CONTINUE jumps, and the
// labels of a switch, collect in a stack of levels that must be opened and released in pairs. GOTO
// and labels go through funcPatchSave instead.
constexpr int16_t kErrDuplicateCase = 4, kErrCaseOutside = 5, kErrSecondDefault = 6,
                  kErrBreakOutside = 7, kErrContinueInSwitch = 8, kErrContinueOutside = 9,
                  kErrForWithoutAssign = 10, kErrLabelKind = 12, kErrLabelTwice = 13,
                  kErrLoopLevels = 35, kErrLoopReleased = 36, kErrSubscriptBase = 42;
constexpr int kLoopLevels = 32;
constexpr int32_t kUserAbortField = SlotField(slot::userAbort);

// One open loop or switch. In a switch, continueList and caseList run in parallel: entry i of one
// is the code offset for the value in entry i of the other.
struct LoopLevel {
    std::vector<int32_t> breakList;
    std::vector<int32_t> continueList;   // in a switch: the code offsets of the case labels
    std::vector<int32_t> caseList;
    int32_t defaults = 0;
    bool hasDefault = false;
    bool isSwitch = false;
};
LoopLevel gLevels[kLoopLevels];
// Index of the innermost open level, -1 outside any loop or switch.
int loopReg = -1;
// Assignment of the FOR header just processed, or null if it had none. ForBodyAction checks it and
// then clears it, so it never carries over to the next loop.
SemRec* forAssignRoot = nullptr;

// Starts from an empty level, so no jump or case value from an earlier statement at the same depth
// can leak in.
void getLoopReg(bool isSwitch) {
    if (loopReg + 1 >= kLoopLevels) errorStr(kErrLoopLevels, nullptr, nullptr);
    LoopLevel& l = gLevels[++loopReg];
    l = LoopLevel{};
    l.isSwitch = isSwitch;
}

void releaseLoopReg() {
    if (loopReg < 0) errorStr(kErrLoopReleased, nullptr, nullptr);
    gLevels[loopReg] = LoopLevel{};
    --loopReg;
}

// A jump whose 32-bit distance field lies at `field` lands on `target`.
void PatchJump(int32_t field, int32_t target) { Put32At(field, target - (field + 4)); }

// Returns the offset of the distance field, which is what PatchJump needs later. With known false
// the target argument is ignored. The field's position depends on the template, because a
// conditional jump has a longer opcode.
int32_t EmitJump(Tmpl jump, int32_t target, bool known) {
    const int32_t at = Emit(jump);
    const int32_t field = at + (jump == Tmpl::Jump ? patch::kJumpDistance : patch::kConditionalJumpDistance);
    if (known) PatchJump(field, target);
    return field;
}

// For loops only. In a switch continueList holds label offsets, and patching those would overwrite
// code, so SwitchAction handles its breakList itself.
void patchBC(int32_t exitOffset, int32_t continueTarget) {
    LoopLevel& l = gLevels[loopReg];
    for (int32_t f : l.breakList) PatchJump(f, exitOffset);
    for (int32_t f : l.continueList) PatchJump(f, continueTarget);
}

// Ends an action whose node has nothing more to pass on. Any codePos still needed must be read
// before this call.
SemRec* Done(SemRec* node) {
    disp_semp(node);
    return nullptr;
}

// --- Actions ----------------------------------------------------------------------------

SemRec* AssignAction(SemRec* node) {
    if (node->child[0]) {
        emitDebuggerCode(0);
        assignStmt(node->child[0]);
    }
    return Done(node);
}

SemRec* CallStatementAction(SemRec* node) {
    emitDebuggerCode(0);
    funcCall(node->child[0], true);
    return Done(node);
}

// The condition's outcome is left in the processor flags, so the jump emitted by ThenAction or
// While2Action has to follow with no code in between. The child pointer is cleared because its
// tree has just been disposed of while the node lives on.
SemRec* BooleanAction(SemRec* node) {
    emitDebuggerCode(0);
    booleanEval(node->child[0]);
    disp_semp(node->child[0]);
    node->child[0] = nullptr;
    return node;
}

// Jump if equal is taken when the condition is false, and so skips the statement.
SemRec* ThenAction(SemRec* node) {
    node->codePos = EmitJump(Tmpl::JumpIfEqual, 0, false);
    return node;
}

SemRec* IfThenAction(SemRec* node) {
    PatchJump(node->child[1]->codePos, codeAddrOffset);
    return Done(node);
}

SemRec* ElseAction(SemRec* node) {
    node->codePos = EmitJump(Tmpl::Jump, 0, false);
    return node;
}

SemRec* IfThenElseAction(SemRec* node) {
    const int32_t je = node->child[1]->codePos;
    const int32_t jmp = node->child[3]->codePos;
    // The false branch must land just behind the ELSE jump, at jmp + 4. Measured from je + 4 that
    // is jmp - je: fields at 102 and 131 give 29, and 106 + 29 = 135.
    Put32At(je, jmp - je);
    PatchJump(jmp, codeAddrOffset);
    return Done(node);
}

// The offset is taken before the poll is emitted, so the jump back to it runs the poll on every
// round.
SemRec* LoopStartAction(SemRec* node) {
    node->codePos = codeAddrOffset;
    getLoopReg(false);
    callAbortPeriod();
    return node;
}

// The exit jump comes before the poll so that it tests the condition's flags directly.
SemRec* While2Action(SemRec* node) {
    node->codePos = EmitJump(Tmpl::JumpIfEqual, 0, false);
    callAbortPeriod();
    return node;
}

SemRec* WhileAction(SemRec* node) {
    const int32_t start = node->child[0]->codePos;
    // The jump back goes out first; only then does codeAddrOffset point past the loop, where the
    // false condition and each BREAK must land. CONTINUE goes to the start and so polls and tests
    // again.
    EmitJump(Tmpl::Jump, start, true);
    PatchJump(node->child[2]->codePos, codeAddrOffset);
    patchBC(codeAddrOffset, start);
    releaseLoopReg();
    return Done(node);
}

// Jumps back to the body while the condition holds. CONTINUE lands on the condition at
// whileCAddrOffset, not on the top of the body, so the test is not skipped.
SemRec* DoWhileAction(SemRec* node) {
    const int32_t conditionStart = whileCAddrOffset;
    EmitJump(Tmpl::JumpIfNotEqual, node->child[0]->codePos, true);
    patchBC(codeAddrOffset, conditionStart);
    releaseLoopReg();
    return Done(node);
}

// The code order is assignment, jump to the test, body, increment, test. The jump emitted here
// lets the first round reach the test without an increment, and its field waits in codePos.
SemRec* ForAssignAction(SemRec* node) {
    forAssignRoot = node->child[0];
    if (forAssignRoot) {
        emitDebuggerCode(0);
        assignStmt(forAssignRoot);
    }
    node->codePos = EmitJump(Tmpl::Jump, 0, false);
    return node;
}

SemRec* ForBodyAction(SemRec* node) {
    // ForAction reads the loop variable out of this assignment, so an FB header cannot do without
    // one. An FC header may leave it out.
    if (node->kind == FB && !forAssignRoot) errorStr(kErrForWithoutAssign, nullptr, nullptr);
    forAssignRoot = nullptr;
    node->codePos = codeAddrOffset;
    getLoopReg(false);
    callAbortPeriod();
    return node;
}

// Emits increment, test and jump back. The step and limit expressions are part of this code and
// are evaluated again on every round. From 1 to 3 the body runs with 1, 2 and 3; then the variable
// becomes 4, the test fails, and it keeps the value 4.
SemRec* ForAction(SemRec* node) {
    SemRec* forAssign = node->child[0];
    SemRec* assignment = forAssign->child[0];
    SemRec* variable = assignment->child[0];
    SemRec* stepNode = node->child[2];
    const int32_t increment = codeAddrOffset;
    RegP current = varToReg(variable, true, true, nullptr);
    // Without a STEP part the increment is the constant 1.
    RegP step = stepNode ? EvalExpr(stepNode->kind == STEP ? stepNode->child[0] : stepNode) : LImmedToD(1);
    RegP sum = CombineOperands(ADDOPR, current, step);
    RegP dest = varToReg(variable, true, true, nullptr);
    store(dest, sum, variable->child[0]->sym);
    releaseReg(&dest);
    PatchJump(forAssign->codePos, codeAddrOffset);
    RegP test = compareOp(LESSEQUAL, varToReg(variable, true, true, nullptr), EvalExpr(node->child[1]));
    test = convertToLogical(test);
    // Releasing emits no code, so the flags set by the conversion are still intact for the jump
    // that follows.
    releaseReg(&test);
    EmitJump(Tmpl::JumpIfNotEqual, node->child[3]->codePos, true);
    patchBC(codeAddrOffset, increment);
    releaseLoopReg();
    return Done(node);
}

// Each header part may be missing. Without an increment, CONTINUE lands directly on the test;
// without a condition the jump back is unconditional, and only a jump such as BREAK leaves the
// loop.
SemRec* ForCAction(SemRec* node) {
    SemRec* forAssign = node->child[0];
    const int32_t increment = codeAddrOffset;
    if (node->child[2]) assignStmt(node->child[2]);
    PatchJump(forAssign->codePos, codeAddrOffset);
    const int32_t body = node->child[3]->codePos;
    if (node->child[1]) {
        booleanEval(node->child[1]);
        EmitJump(Tmpl::JumpIfNotEqual, body, true);
    } else {
        EmitJump(Tmpl::Jump, body, true);
    }
    patchBC(codeAddrOffset, increment);
    releaseLoopReg();
    return Done(node);
}

// The case values are known only after the bodies have been compiled, so the dispatch code comes
// last and this jump leads over the bodies to it.
SemRec* SwitchStartAction(SemRec* node) {
    node->codePos = EmitJump(Tmpl::Jump, 0, false);
    getLoopReg(true);
    return node;
}

SemRec* ColonAction(SemRec* node) {
    node->codePos = codeAddrOffset;
    return node;
}

SemRec* CaseAction(SemRec* node) {
    // Only the innermost level counts, so a case label inside a loop that itself stands in a
    // switch is rejected.
    if (loopReg < 0 || !gLevels[loopReg].isSwitch) errorStr(kErrCaseOutside, nullptr, nullptr);
    LoopLevel& l = gLevels[loopReg];
    const int32_t value = node->child[0]->kind == FIXED ? node->child[0]->fixed : 0;
    if (std::find(l.caseList.begin(), l.caseList.end(), value) != l.caseList.end())
        errorStr(kErrDuplicateCase, nullptr, nullptr);
    // Both lists must grow together, since SwitchAction pairs them by index.
    l.continueList.push_back(node->child[1]->codePos);
    l.caseList.push_back(value);
    return Done(node);
}

SemRec* DefaultAction(SemRec* node) {
    if (loopReg < 0 || !gLevels[loopReg].isSwitch) errorStr(kErrCaseOutside, nullptr, nullptr);
    LoopLevel& l = gLevels[loopReg];
    if (l.hasDefault) errorStr(kErrSecondDefault, nullptr, nullptr);
    l.hasDefault = true;
    l.defaults = node->child[0]->codePos;
    return Done(node);
}

// Appends a 32-bit word to the code (through a 5-byte template, so the buffer grows as
// for any template).
int32_t EmitWord(int32_t value) {
    const int32_t at = Emit(Tmpl::LoadImmediate);
    codeAddrOffset = at + static_cast<int32_t>(sizeof value);   // the word only, not the template's fifth byte
    Put32At(at, value);
    return at;
}

// Emits the dispatch and its table: a count, one distance and value pair per case, then the
// default distance. Two cases give a count of 3 and six words in all. The table directly follows
// the SwitchDispatch template, so nothing may be emitted between them.
SemRec* SwitchAction(SemRec* node) {
    LoopLevel& l = gLevels[loopReg];
    // Control running off the last case would otherwise fall into the dispatch code, so it leaves
    // like a BREAK.
    l.breakList.push_back(EmitJump(Tmpl::Jump, 0, false));
    PatchJump(node->child[0]->codePos, codeAddrOffset);
    emitDebuggerCode(0);
    RegP selector = convertToLongD(EvalExpr(node->child[1]));
    // The dispatch expects the selector in EAX, so it is moved there unless it already is.
    if (selector->reg != kEAX) SetModRM(Emit(Tmpl::MoveResult) + patch::kModRM, kEAX, selector->reg);
    releaseReg(&selector);
    Emit(Tmpl::SwitchDispatch);
    EmitWord(static_cast<int32_t>(l.caseList.size()) + 1);
    for (size_t i = 0; i < l.caseList.size(); ++i) {
        const int32_t distanceAt = EmitWord(0);
        const int32_t valueAt = EmitWord(l.caseList[i]);
        // Distances count from the end of their own word, which is where the value starts: with
        // the distance at 200, the value at 204 and the label at 150, the entry is -54.
        Put32At(distanceAt, l.continueList[i] - valueAt);
    }
    // Without a default the word stays 0, a distance that leads to the code right behind the
    // table, where the breaks land too.
    const int32_t defaultAt = EmitWord(0);
    if (l.hasDefault) Put32At(defaultAt, l.defaults - (defaultAt + 4));
    for (int32_t f : l.breakList) PatchJump(f, codeAddrOffset);
    releaseLoopReg();
    return Done(node);
}

SemRec* BreakAction(SemRec* node) {
    if (loopReg < 0) errorStr(kErrBreakOutside, nullptr, nullptr);
    emitDebuggerCode(0);
    gLevels[loopReg].breakList.push_back(EmitJump(Tmpl::Jump, 0, false));
    return Done(node);
}

SemRec* ContinueAction(SemRec* node) {
    if (loopReg < 0) errorStr(kErrContinueOutside, nullptr, nullptr);
    // Rejected even if a loop surrounds the switch: the innermost level is the switch, and its
    // continueList holds case labels, not jumps.
    if (gLevels[loopReg].isSwitch) errorStr(kErrContinueInSwitch, nullptr, nullptr);
    emitDebuggerCode(0);
    gLevels[loopReg].continueList.push_back(EmitJump(Tmpl::Jump, 0, false));
    return Done(node);
}

// Turns an identifier not yet declared as anything else into a label of the current level, whether
// a GOTO or the label itself comes first. A name known from an outer level gets its own symbol
// here, so the outer one stays unchanged.
Symbol* LabelSymbol(SemRec* ident) {
    Symbol* sym = ident->sym;
    if (sym->kind == symUser) {
        if (sym->level < pLevel) sym = forcesym(sym->name, symLabel, pLevel);
        sym->kind = symLabel;
        sym->level = pLevel;
        sym->labelDefined = 0;
        ident->sym = sym;
    } else if (sym->kind != symLabel) {
        errorStr(kErrLabelKind, nullptr, sym);
    }
    return sym;
}

// The position is recorded before the poll is emitted, so a loop built from GOTO also polls each
// time it passes the label. The -1 tells funcPatchSave that this is the label, where GotoAction
// passes a jump field.
SemRec* LabelAction(SemRec* node) {
    Symbol* sym = LabelSymbol(node->child[0]);
    if (sym->labelDefined) errorStr(kErrLabelTwice, nullptr, sym);
    sym->labelDefined = 1;
    sym->labelPos = codeAddrOffset;
    funcPatchSave(sym, -1);
    callAbortPeriod();
    return Done(node);
}

SemRec* GotoAction(SemRec* node) {
    Symbol* sym = LabelSymbol(node->child[0]);
    emitDebuggerCode(0);
    // The label may still lie ahead, so the distance is left open and the field is handed to
    // funcPatchSave together with the symbol.
    const int32_t field = EmitJump(Tmpl::Jump, 0, false);
    funcPatchSave(sym, field);
    return Done(node);
}

SemRec* ReturnAction(SemRec* node) { return funcReturn(node); }

SemRec* AbortAction(SemRec* node) {
    emitDebuggerCode(0);
    Put32At(Emit(Tmpl::CallSlot) + patch::kCallSlotField, kUserAbortField);
    return Done(node);
}

// Accepts only the constants 0 and 1 as subscript base; for anything else the base falls back to 0
// and an error is reported.
SemRec* SubscriptsAction(SemRec* node) {
    const SemRec* v = node->child[0];
    if (v && v->kind == FIXED && (v->fixed == 0 || v->fixed == 1)) {
        subStart = static_cast<int16_t>(v->fixed);
    } else {
        subStart = 0;
        errorStr(kErrSubscriptBase, nullptr, nullptr);
    }
    return Done(node);
}

// initRegisters also empties the loop stack, so a compilation broken off inside a loop leaves no
// open level behind.
void ResetAll() {
    subStart = 0;
    whileCAddrOffset = 0;
    forAssignRoot = nullptr;
    ResetCalls();
    initRegisters();
    InstallStatementActions();
}

}  // namespace

// Emits the countdown that loops and labels run on each pass, then fills in the counter's
// displacement and the slot to call.
void callAbortPeriod() {
    const int32_t at = Emit(Tmpl::AbortCountdown);
    Put32At(at + patch::kCountdownDisp, kAbortCountdownOffset);
    Put32At(at + patch::kCountdownSlot, SlotField(slot::myAbort));
}

// Clears only the levels still open, since releaseLoopReg has already emptied the others.
void ResetStatements() {
    for (int i = 0; i <= loopReg && i < kLoopLevels; ++i) gLevels[i] = LoopLevel{};
    loopReg = -1;
}

// WHILE1 and DO share one action, as do FB and FC; ForBodyAction tells its two apart by the node's
// kind.
void InstallStatementActions() {
    SetSemanticAction(ASSIGN, AssignAction);
    SetSemanticAction(SEXPR, CallStatementAction);
    SetSemanticAction(BOOLEAN, BooleanAction);
    SetSemanticAction(THEN, ThenAction);
    SetSemanticAction(IFTHEN, IfThenAction);
    SetSemanticAction(ELSE, ElseAction);
    SetSemanticAction(IFTHENELSE, IfThenElseAction);
    SetSemanticAction(WHILE1, LoopStartAction);
    SetSemanticAction(WHILE2, While2Action);
    SetSemanticAction(WHILE, WhileAction);
    SetSemanticAction(DO, LoopStartAction);
    SetSemanticAction(DOWHILE, DoWhileAction);
    SetSemanticAction(FORASSIGN, ForAssignAction);
    SetSemanticAction(FB, ForBodyAction);
    SetSemanticAction(FC, ForBodyAction);
    SetSemanticAction(FORBAS, ForAction);
    SetSemanticAction(FORC, ForCAction);
    SetSemanticAction(SWSTART, SwitchStartAction);
    SetSemanticAction(COLON, ColonAction);
    SetSemanticAction(CASE, CaseAction);
    SetSemanticAction(DEFAULT, DefaultAction);
    SetSemanticAction(SWITCH, SwitchAction);
    SetSemanticAction(BREAK, BreakAction);
    SetSemanticAction(CONTINUE, ContinueAction);
    SetSemanticAction(LABEL, LabelAction);
    SetSemanticAction(GOTO, GotoAction);
    SetSemanticAction(RETURN, ReturnAction);
    SetSemanticAction(ABORT, AbortAction);
    SetSemanticAction(SUBSCRIPTS, SubscriptsAction);
}

// Only sets the hooks. The statement actions are installed when gCodeGenReset runs ResetAll, so
// that has to happen before any statement is compiled.
void InstallCodeGenerator() {
    gCodeGenReset = ResetAll;
    gBodyHooks.resetRegisters = initRegisters;
    gBodyHooks.emitDebuggerCode = emitDebuggerCode;
    gBodyHooks.realFunc = realFunc;
}

}  // namespace vorl
