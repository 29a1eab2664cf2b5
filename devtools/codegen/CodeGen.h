// devtools/codegen/CodeGen.h
#pragma once
// The code generator of the Vorl compiler: the operand model (address registers, data
// registers, memory variables and frame temporaries over EAX, ECX, EDX and EBX), the
// code of expressions, variable access, statements, calls, functions and handlers, all
// emitted as completed emit templates into the code buffer of the compile.
#include "blockcall/EmitTemplates.h"
#include "blockcall/GlobalsRecord.h"
#include "devtools/compiler/SemRec.h"
#include "devtools/compiler/Symbol.h"
#include "toolbox/MacTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorl {

// Operand kinds of a register record.
enum RegKind : uint8_t { rkFree = 0, rkAReg = 1, rkMem = 2, rkDReg = 3, rkTemp = 5 };
constexpr uint8_t kEBP = 5, kESI = 6, kEDI = 7, kEAX = 0;

// One live operand.
struct regType {
    uint8_t kind;       // RegKind
    uint8_t mathType;
    uint8_t form;       // 0 value in the register, 1 in memory / register holds its address, 2 saved address
    uint8_t reg;        // physical register, or the base register of a memory operand
    uint8_t temp;       // frame slot of a temporary
    int32_t index;      // place in the pool
    int32_t disp;       // displacement
};
using RegP = regType*;

constexpr int kRegisterRecords = 256;
constexpr int kStackSlots = 256;

// Installs the code generator into the compiler: the statement actions, the body hooks
// and its reset. Called once before compiles (the compile driver does it).
void InstallCodeGenerator();

// Register model.
void initRegisters();
RegP getAReg(uint8_t mathType);
RegP getDReg(uint8_t mathType);
RegP getRealReg(uint8_t mathType);
RegP getAREGSAVEVar(uint8_t mathType, int32_t disp, uint8_t base);
int getStackReg(int32_t size);
void releaseReg(RegP* r);
void saveRegs();
void restoreAREGTEMPs();
int LiveRegisterCount();
// Around code that runs on one path only (the right side of AND and OR): every live
// register is saved first, and saved address registers are reloaded only at the end.
uint32_t BeginConditional();
void EndConditional(uint32_t floor);   // records in use (tests and checks)

// Emission helpers.
int32_t Emit(Tmpl t);                             // answers the template's code offset
// By the stored number, as the template table is checked against itself.
inline int32_t Emit(int16_t templateNumber) { return Emit(static_cast<Tmpl>(templateNumber)); }
void Put32At(int32_t offset, int32_t value);
int32_t Get32At(int32_t offset);
void Put16At(int32_t offset, int16_t value);
void SetModRM(int32_t offset, uint8_t reg, uint8_t rm);
void SetRm(int32_t offset, uint8_t rm);
void SetOpReg(int32_t offset, uint8_t reg);        // register in the opcode's low bits
void putSadr(const regType* source, const regType* destination, int32_t modrmOffset);

// Expressions.
int32_t sizeofMathType(uint8_t mathType);
bool IsStringType(uint8_t mathType);
RegP EvalExpr(SemRec* node);                       // the operand of an expression tree
RegP LImmedToD(int32_t value);
void AddLImD(int32_t value, RegP reg);
RegP convertToLongD(RegP r);
RegP convertType(uint8_t mathType, RegP r);
RegP makeRealReg(RegP r);
void pushAddr(RegP& r);   // r may be replaced by the record it was moved into
int32_t pushValAndRelease(RegP r);                 // answers the bytes pushed
void store(RegP destination, RegP value, const Symbol* sym);
RegP convertToLogical(RegP r);
void booleanEval(SemRec* node);
RegP compareOp(int16_t op, RegP left, RegP right);
// The binary operator of node kind `kind` (ADDOPR, SUBOPR, MPYOPR, DIVOPR ...) on two operands.
RegP CombineOperands(int16_t kind, RegP left, RegP right);
extern int32_t whileCAddrOffset;
extern int16_t subStart;

// String literal loads waiting for the string table's place: (field offset, string offset).
struct StringFixup {
    int32_t field;
    int32_t stringOffset;
};
extern std::vector<StringFixup> gStringFixups;

// Variables and assignments.
RegP varToReg(SemRec* variable, bool boundsCheck, bool requireAll, int16_t* subscriptCount);
void assignStmt(SemRec* node);

// Calls, functions and handlers.
RegP callSysRoutine(int32_t slot, int32_t argumentBytes, uint8_t resultType);
RegP funcCall(SemRec* call, bool statement);
SemRec* realFunc(SemRec* node);
SemRec* funcReturn(SemRec* node);
void ResetCalls();   // forward references, string loads and debug lines of a new compile
void funcPatchSave(Symbol* sym, int32_t field);
void emitDebuggerCode(int32_t kind);
extern bool gDebugMsgsIncluded;
// The debugger's line list: pairs of line and include number, in code order.
extern std::vector<int32_t> debugLineList;

// Statements.
void callAbortPeriod();
void InstallStatementActions();
void ResetStatements();

// System slots and record offsets the generator uses.
namespace slot {
constexpr int32_t longMpy = 7, longDiv = 8, longMod = 9, longExp = 10, mstaAction = 12;
constexpr int32_t myStrcpy = 40, myStrcat = 41, getDStr = 42, strConvert = 43, callEveryOne = 44;
constexpr int32_t pstrcmp = 45, myInt = 52, myPow = 55, userAbort = 63, myAbort = 64;
constexpr int32_t myStrcpy15 = 182, myStrcpy31 = 1304, DebuggerCall = 1406;
}  // namespace slot
constexpr int32_t SlotField(int32_t s) { return static_cast<int32_t>(SlotTargetOffset(s)); }
constexpr int32_t kAbortCountdownOffset = offsetof(globRec, abortCountdown);
constexpr int32_t kDimErrorField = SlotField(219);   // dimErrorV5
constexpr int32_t kNilArrayField = SlotField(29);    // nilArrayV5

}  // namespace vorl
