// devtools/codegen/Expressions.cpp
// Expressions over the operand model: constants, conversions, arithmetic, string
// concatenation, comparisons, logic, pushes and stores.
#include "devtools/codegen/CodeGen.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Tokenizer.h"

#include <cstring>

namespace vorl {

// Code offset at which the latest booleanEval call started, taken before any of the condition's
// code is emitted.
int32_t whileCAddrOffset = 0;
int16_t subStart = 0;
std::vector<StringFixup> gStringFixups;

namespace {

// Message numbers for errorStr, passed without a text. Calls in these functions that pass number 0
// supply their own text instead.
constexpr int16_t kErrStringByValue = 23, kErrSubStrings = 24, kErrMulStrings = 25,
                  kErrDivStrings = 26, kErrPowStrings = 28, kErrNegString = 29,
                  kErrStringCondition = 30, kErrStringNumber = 31, kErrStringLogic = 50;

// The types that convertType may exchange for one another by loading the value and changing only
// the type in the record, except that a 2-byte value going to INTEGER is sign-extended.
bool IsIntType(uint8_t t) { return t == mtInteger || t == mtShort || t == mtByte || t == mtPointer; }

// A 2-byte integer becomes INTEGER.
RegP Widen(RegP r) { return r->mathType == mtShort ? convertType(mtInteger, r) : r; }

// An operand that the memory forms of the templates can reach: a register value goes
// into a frame temporary first.
RegP InMemory(RegP r) {
    // makeRealReg releases the register record, so callers must go on with the returned one.
    // Operands of other kinds pass through unchanged.
    if (r->kind == rkDReg) return makeRealReg(r);
    return r;
}

int32_t StrcpySlot(uint8_t type) {
    return type == mtStr15 ? slot::myStrcpy15 : type == mtStr31 ? slot::myStrcpy31 : slot::myStrcpy;
}

// Copies string `source` into `destination` by the copy routine of the destination's type.
void CopyString(RegP destination, RegP source) {
    // The source is pushed first, so the destination address ends on top of the stack; two 4-byte
    // addresses make the 8 argument bytes. Neither operand is released here, and the callers still
    // own both.
    pushAddr(source);
    pushAddr(destination);
    callSysRoutine(StrcpySlot(destination->mathType), 8, 0);
}

// The eight bytes of the double lie in the code itself. The emitted code pops their address into
// the scratch register, loads the number through it and stores it in a frame temporary, so the
// scratch register is needed only within the template.
RegP LoadRealConstant(double value) {
    RegP t = getRealReg(mtReal);
    RegP scratch = getDReg(mtInteger);
    const int32_t at = Emit(Tmpl::RealConstant);
    std::memcpy(codeStart + at + patch::kRealConstantValue, &value, 8);
    SetOpReg(at + patch::kRealConstantPop, scratch->reg);                 // pop reg
    SetRm(at + patch::kRealConstantLoad, scratch->reg);                    // fld qword [reg]
    SetRm(at + patch::kRealConstantStore, kEBP);                            // fstp qword [ebp + t]
    Put32At(at + patch::kRealConstantStoreDisp, t->disp);
    releaseReg(&scratch);
    return t;
}

// The result is a full-size string temporary holding a copy of the literal, so a concatenation
// that finds it on its left side can append to it directly.
RegP LoadStringLiteral(int32_t stringOffset) {
    RegP t = getRealReg(mtString);
    saveRegs();
    // EDX is free after saving: it carries the literal's and the buffer's address.
    const int32_t at = Emit(Tmpl::PushStringLiteral);
    gStringFixups.push_back({at + patch::kStringLiteralDistance, stringOffset});
    SetRm(at + patch::kStringBufferModRM, kEBP);
    Put32At(at + patch::kStringBufferDisp, t->disp);
    callSysRoutine(slot::myStrcpy, 8, 0);
    return t;
}

// Loads an operand into a data register (any kind) without converting its type.
RegP LoadD(RegP r) {
    if (r->kind == rkDReg) return r;
    RegP d = getDReg(r->mathType);
    // The short form has no displacement field and fits only an address register whose
    // displacement is 0. Frame temporaries, variables and address registers with a displacement
    // take the [base + disp] form.
    if (r->kind == rkAReg && r->disp == 0) {
        putSadr(r, d, Emit(Tmpl::LoadThrough) + patch::kModRM);
    } else {
        putSadr(r, d, Emit(Tmpl::LoadAt) + patch::kModRM);
    }
    releaseReg(&r);
    return d;
}

// fld of a real operand, fild of an integer one (held in memory).
void LoadX87(RegP r) {
    // Whatever is not REAL is loaded as an integer, so callers widen a 2-byte value first and put
    // register values into memory, since fld and fild cannot read a general register.
    if (r->mathType == mtReal) putSadr(r, nullptr, Emit(Tmpl::LoadReal) + patch::kModRM);
    else putSadr(r, nullptr, Emit(Tmpl::LoadInteger) + patch::kModRM);
}

// Moves the result out of the floating-point unit into a new frame temporary, the form in which
// RealBinop, negop and the integer conversion hand on a REAL.
RegP StoreX87Result() {
    RegP t = getRealReg(mtReal);
    putSadr(t, nullptr, Emit(Tmpl::StoreReal) + patch::kModRM);
    return t;
}

RegP RealBinop(int16_t op, RegP left, RegP right) {
    const bool commutative = op == ADDOPR || op == MPYOPR;
    // For + and * the order of the operands does not matter, so a REAL temporary on the right is
    // loaded first and the other operand is combined with it from memory: 3 + t becomes "load t,
    // add integer 3". Subtraction and division must keep their order.
    if (commutative && right->kind == rkTemp && right->mathType == mtReal && left->mathType != mtReal) {
        RegP s = left;
        left = right;
        right = s;
    }
    // Both operands are widened and brought into memory before the first load, so no conversion
    // code falls between loading the left side and applying the operator.
    left = InMemory(Widen(left));
    right = InMemory(Widen(right));
    LoadX87(left);
    const bool realRight = right->mathType == mtReal;
    Tmpl t = Tmpl::DivideByReal;
    switch (op) {
    case ADDOPR: t = realRight ? Tmpl::AddReal : Tmpl::AddInteger; break;
    case SUBOPR: t = realRight ? Tmpl::SubtractReal : Tmpl::SubtractInteger; break;
    case MPYOPR: t = realRight ? Tmpl::MultiplyByReal : Tmpl::MultiplyByInteger; break;
    default: t = realRight ? Tmpl::DivideByReal : Tmpl::DivideByInteger; break;
    }
    putSadr(right, nullptr, Emit(t) + patch::kModRM);
    releaseReg(&left);
    releaseReg(&right);
    return StoreX87Result();
}

// Integer operators done by a runtime routine. The right value is pushed first and the left one
// ends on top; each takes 4 bytes, hence 8. Both operands are released by the pushes and the
// result is a new INTEGER operand.
RegP IntCall(int32_t routine, RegP left, RegP right) {
    pushValAndRelease(convertToLongD(right));
    pushValAndRelease(convertToLongD(left));
    return callSysRoutine(routine, 8, mtInteger);
}

RegP ToStringValue(RegP r) {
    if (IsStringType(r->mathType)) return r;
    return convertType(mtString, r);
}

// One string operand is enough to make + a concatenation; a number on the other side is converted
// to a string first. Otherwise two INTEGER operands are added in a register, and the rest goes to
// RealBinop.
RegP addop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) {
        left = ToStringValue(left);
        right = ToStringValue(right);
        // dest is the buffer that grows. It is returned as an mtString temporary, so the next + in
        // a chain finds it on its left side: a + b + c copies variable a into t, then appends b
        // and c to the same t.
        RegP dest = left;
        if (!(left->kind == rkTemp && left->mathType == mtString)) {
            dest = getRealReg(mtString);
            CopyString(dest, left);
            releaseReg(&left);
        }
        pushAddr(right);
        pushAddr(dest);
        releaseReg(&right);
        callSysRoutine(slot::myStrcat, 8, 0);
        return dest;
    }
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) {
        // If only the right side is in a data register, the sides are swapped so that this
        // register takes the sum and no second one has to be loaded.
        if (right->kind == rkDReg && left->kind != rkDReg) {
            RegP s = left;
            left = right;
            right = s;
        }
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(Tmpl::AddRegister) + patch::kModRM);
        else if (right->kind == rkAReg && right->disp == 0) putSadr(right, left, Emit(Tmpl::AddThrough) + patch::kModRM);
        else putSadr(right, left, Emit(Tmpl::AddAt) + patch::kModRM);
        releaseReg(&right);
        return left;
    }
    return RealBinop(ADDOPR, left, right);
}

RegP subop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) errorStr(kErrSubStrings, nullptr, nullptr);
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) {
        // Unlike in addop the sides are never swapped, because the left value must be the one
        // subtracted from. The result replaces it in its register.
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(Tmpl::SubtractRegister) + patch::kModRM);
        else if (right->kind == rkAReg && right->disp == 0) putSadr(right, left, Emit(Tmpl::SubtractThrough) + patch::kModRM);
        else putSadr(right, left, Emit(Tmpl::SubtractAt) + patch::kModRM);
        releaseReg(&right);
        return left;
    }
    return RealBinop(SUBOPR, left, right);
}

RegP mulop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) errorStr(kErrMulStrings, nullptr, nullptr);
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) return IntCall(slot::longMpy, left, right);
    return RealBinop(MPYOPR, left, right);
}

// Two integers stay integers: 7 / 2 calls longDiv and has type INTEGER, while 7 / 2.0 is divided
// in the floating-point unit and gives a REAL.
RegP divop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) errorStr(kErrDivStrings, nullptr, nullptr);
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) return IntCall(slot::longDiv, left, right);
    return RealBinop(DIVOPR, left, right);
}

// Both sides become INTEGER whatever they were, a REAL by way of the myInt routine. Strings need
// no test here, since convertType rejects them with its own message.
RegP modop(RegP left, RegP right) {
    left = convertType(mtInteger, left);
    right = convertType(mtInteger, right);
    return IntCall(slot::longMod, left, right);
}

RegP expop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) errorStr(kErrPowStrings, nullptr, nullptr);
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) return IntCall(slot::longExp, left, right);
    // One REAL side makes both REAL. Each is then pushed as 8 bytes, right before left, so myPow
    // receives 16 argument bytes with the left value on top.
    right = convertType(mtReal, right);
    left = convertType(mtReal, left);
    int32_t bytes = pushValAndRelease(right);
    bytes += pushValAndRelease(left);
    return callSysRoutine(slot::myPow, bytes, mtReal);
}

RegP negop(RegP r) {
    if (IsStringType(r->mathType)) errorStr(kErrNegString, nullptr, nullptr);
    r = Widen(r);
    if (r->mathType == mtReal) {
        LoadX87(r);
        Emit(Tmpl::ChangeSign);
        releaseReg(&r);
        return StoreX87Result();
    }
    // The value is negated in its register, so an operand in memory is loaded first and keeps its
    // own value.
    r = LoadD(r);
    SetRm(Emit(Tmpl::Negate) + patch::kModRM, r->reg);
    return r;
}

// Both sides of AND and OR leave their logical value in one frame temporary, so the
// value is the same whichever side decided; the flags stay set for a conditional jump.
RegP LogicalInto(RegP r, RegP result) {
    if (IsStringType(r->mathType)) errorStr(kErrStringLogic, nullptr, nullptr);
    // The test against zero made here sets the flags that the next instruction reads; no
    // instruction that changes flags may come between them.
    r = convertToLogical(r);
    const int32_t at = Emit(Tmpl::SetIfNotEqual);                  // setne: the value becomes 0 or 1
    // In a byte instruction register numbers 0 to 3 mean AL, CL, DL and BL, while 4 to 7 mean AH
    // to BH. The value must therefore be in EAX, ECX, EDX or EBX.
    SetRm(at + patch::kSetModRM, r->reg);
    // setne writes only the low byte, so the value is widened within the same register before all
    // four bytes are stored.
    SetModRM(at + patch::kSetWidenModRM, r->reg, r->reg);
    putSadr(r, result, Emit(Tmpl::StoreToTemporary) + patch::kModRM);             // mov [ebp + t], reg (flags kept)
    releaseReg(&r);
    return result;
}

RegP ShortCircuit(bool isOr, SemRec* leftNode, SemRec* rightNode) {
    // The result temporary is taken before the conditional part begins, so it belongs to both
    // paths and outlives everything the two sides use.
    RegP result = getRealReg(mtInteger);
    const uint32_t floor = BeginConditional();
    RegP left = EvalExpr(leftNode);
    if (IsStringType(left->mathType)) errorStr(kErrStringCondition, nullptr, nullptr);
    LogicalInto(left, result);
    // With a left side of 0, AND stores 0 and jumps past the right side; with a nonzero left side,
    // OR stores 1 and jumps. The offset of the distance field is kept until the target is known.
    const int32_t jump = Emit(isOr ? Tmpl::JumpIfNotEqual : Tmpl::JumpIfEqual) + patch::kConditionalJumpDistance;
    RegP right = EvalExpr(rightNode);
    LogicalInto(right, result);
    // The distance counts from the end of its 4-byte field: with the field at 100 and the code now
    // at 140 it is 140 - 104 = 36.
    Put32At(jump, codeAddrOffset - (jump + 4));
    // This comes after the jump is patched, so the reloads it emits lie at the jump's target and
    // run on both paths. They must leave the flags alone, because booleanEval relies on them
    // without a new test.
    EndConditional(floor);
    return result;
}

}  // namespace

int32_t sizeofMathType(uint8_t mathType) { return TypeSize(mathType); }
bool IsStringType(uint8_t t) { return t == mtString || t == mtStr15 || t == mtStr31; }

RegP LImmedToD(int32_t value) {
    RegP d = getDReg(mtInteger);
    const int32_t at = Emit(Tmpl::LoadImmediate);
    // This instruction keeps the register number in its opcode byte, so the patch goes to the very
    // start of the template.
    SetOpReg(at, d->reg);
    Put32At(at + patch::kImmediate, value);
    return d;
}

void AddLImD(int32_t value, RegP reg) {
    // The short form holds a signed byte, whose largest value is 127; 128 would be read as -128.
    // Zero, negative and larger values take the form with a 4-byte constant.
    if (value >= 1 && value <= 127) {
        const int32_t at = Emit(Tmpl::AddSmallImmediate);
        SetRm(at + patch::kModRM, reg->reg);
        codeStart[at + patch::kAddImmediate] = static_cast<char>(value);
    } else {
        const int32_t at = Emit(Tmpl::AddImmediate);
        SetRm(at + patch::kModRM, reg->reg);
        Put32At(at + patch::kAddImmediate, value);
    }
}

RegP convertToLongD(RegP r) {
    r = convertType(mtInteger, r);
    return LoadD(r);
}

// Moves any operand into a new frame temporary and releases the old record. Strings and REALs keep
// their type; everything else arrives as a 4-byte INTEGER.
RegP makeRealReg(RegP r) {
    const uint8_t type = r->mathType;
    if (IsStringType(type)) {
        RegP t = getRealReg(type);
        CopyString(t, r);
        releaseReg(&r);
        return t;
    }
    if (type == mtReal) {
        RegP t = getRealReg(mtReal);
        const int32_t at = Emit(Tmpl::CopyReal);
        putSadr(r, nullptr, at + patch::kModRM);
        // CopyReal is used for every kind of operand and has no variant without a displacement, so
        // the field is written even when the displacement is 0.
        Put32At(at + patch::kDisp, r->disp);
        SetRm(at + patch::kCopyRealStoreModRM, kEBP);
        Put32At(at + patch::kCopyRealStoreDisp, t->disp);
        releaseReg(&r);
        return t;
    }
    if (type == mtShort) r = convertType(mtInteger, r);
    r = LoadD(r);
    RegP t = getRealReg(mtInteger);
    putSadr(r, t, Emit(Tmpl::StoreToTemporary) + patch::kModRM);
    releaseReg(&r);
    return t;
}

// Pushes the operand's address and leaves the operand live, so the caller must still release it. A
// value in a data register has no address and is stored in a temporary first. A 2-byte operand is
// passed as the address of a widened copy, not of the original.
void pushAddr(RegP& r) {
    if (r->kind == rkTemp && r->form == 2) {         // a saved address: push it as it is
        putSadr(r, nullptr, Emit(Tmpl::PushAt) + patch::kModRM);
        return;
    }
    if (r->mathType == mtShort) r = convertType(mtInteger, r);
    if (r->kind == rkDReg) r = makeRealReg(r);
    if (r->kind == rkAReg) {
        if (r->disp != 0) {                            // the address register takes its displacement
            const int32_t at = Emit(Tmpl::LoadAddress);
            SetModRM(at + patch::kModRM, r->reg, r->reg);
            Put32At(at + patch::kDisp, r->disp);
            // The register now holds the full address. If the record kept its displacement, say 8,
            // the next access through it would add those 8 bytes a second time.
            r->disp = 0;
        }
        SetOpReg(Emit(Tmpl::PushRegister), r->reg);
        return;
    }
    // Temporaries and variables are addressed relative to a base register, so their address is
    // computed in a scratch register that is needed only until the push.
    RegP scratch = getDReg(mtInteger);
    const int32_t at = Emit(Tmpl::PushAddress);
    putSadr(r, scratch, at + patch::kModRM);
    SetOpReg(at + patch::kPushAddressPush, scratch->reg);
    releaseReg(&scratch);
}

// Pushes a value and answers its size, 8 bytes for a REAL and 4 for the rest, which callers pass
// on as the argument size. Strings cannot be pushed by value and are an error.
int32_t pushValAndRelease(RegP r) {
    if (IsStringType(r->mathType)) errorStr(kErrStringByValue, nullptr, nullptr);
    if (r->mathType == mtShort) r = convertType(mtInteger, r);
    if (r->mathType == mtReal) {
        if (r->kind == rkDReg) r = makeRealReg(r);
        // An address register serves as its own scratch register.
        RegP scratch = r->kind == rkAReg ? nullptr : getDReg(mtInteger);
        const uint8_t reg = scratch ? scratch->reg : r->reg;
        const int32_t at = Emit(Tmpl::PushReal);
        // A bare record that only names the register to load. It does not come from the pool and
        // must not be released.
        regType target{};
        target.kind = rkDReg;
        target.reg = reg;
        putSadr(r, &target, at + patch::kModRM);
        // The address loaded is that of the high half, so displacement 16 becomes 20. The high
        // half is pushed first; as the stack grows downward, the low half ends up below it, which
        // is the layout of a double in memory.
        Put32At(at + patch::kDisp, r->disp + 4);
        SetRm(at + patch::kPushRealHigh, reg);
        SetRm(at + patch::kPushRealStep, reg);
        SetRm(at + patch::kPushRealLow, reg);
        releaseReg(&scratch);
        releaseReg(&r);
        return 8;
    }
    if (r->kind == rkDReg) SetOpReg(Emit(Tmpl::PushValue), r->reg);
    else if (r->kind == rkAReg && r->disp == 0) SetRm(Emit(Tmpl::PushThrough) + patch::kModRM, r->reg);
    else putSadr(r, nullptr, Emit(Tmpl::PushAt) + patch::kModRM);
    releaseReg(&r);
    return 4;
}

// Converts r to the target type and takes it over: callers must use only the returned record,
// which may be r itself with a changed type. Target 0 asks for no conversion. The order of the
// tests matters, since the later ones rely on strings having been dealt with.
RegP convertType(uint8_t target, RegP r) {
    const uint8_t from = r->mathType;
    if (target == 0 || target == from) return r;
    if (IsStringType(from) && !IsStringType(target)) errorStr(kErrStringNumber, nullptr, nullptr);
    if (IsStringType(target)) {
        if (IsStringType(from)) {
            RegP t = getRealReg(target);
            CopyString(t, r);
            releaseReg(&r);
            return t;
        }
        if (from == mtShort) r = convertType(mtInteger, r);
        r = InMemory(r);
        RegP t = getRealReg(mtString);
        const int32_t typeAt = Emit(Tmpl::PushImmediate);
        // The routine gets a type code, 6 for REAL and 3 for integers, then the address of the
        // number and the address of the buffer: three pushes, 12 bytes.
        Put32At(typeAt + 1, r->mathType == mtReal ? 6 : 3);
        pushAddr(r);
        pushAddr(t);
        releaseReg(&r);
        callSysRoutine(slot::strConvert, 12, 0);
        // The text is always built in a full-size string. This second call returns it at once for
        // mtString and copies it into a shorter temporary for the two smaller string types.
        return convertType(target, t);
    }
    if (from == mtReal && target == mtInteger) {
        const int32_t bytes = pushValAndRelease(r);
        return callSysRoutine(slot::myInt, bytes, mtInteger);
    }
    if (from == mtShort && target == mtInteger) {
        if (r->kind == rkDReg) {
            // The value is already in a register, so it is sign-extended in place and the same
            // record goes on with its new type.
            SetModRM(Emit(Tmpl::WidenResult) + patch::kModRMAfterPrefix, r->reg, r->reg);
            r->mathType = mtInteger;
            return r;
        }
        RegP d = getDReg(mtInteger);
        putSadr(r, d, Emit(Tmpl::LoadWordSigned) + patch::kModRMAfterPrefix);
        releaseReg(&r);
        return d;
    }
    if (IsIntType(from) && target == mtReal) {
        if (from == mtShort) r = convertType(mtInteger, r);
        // fild reads only from memory, so an integer in a register has to go through a temporary.
        r = InMemory(r);
        putSadr(r, nullptr, Emit(Tmpl::LoadInteger) + patch::kModRM);
        releaseReg(&r);
        return StoreX87Result();
    }
    if (from == mtReal && target == mtShort) {
        r = convertType(mtInteger, r);
        r->mathType = mtShort;
        return r;
    }
    if (from == mtInteger && target == mtShort) {
        // Only the type changes; the register keeps all 32 bits. The value is cut when the low
        // word is stored or widened again: 70000 then becomes 70000 - 65536 = 4464.
        r = LoadD(r);
        r->mathType = mtShort;
        return r;
    }
    if (IsIntType(from) && IsIntType(target)) {
        r = LoadD(r);
        r->mathType = target;
        return r;
    }
    return r;
}

// mov [destination], value through template `plain` ([areg]) or `withDisp` ([base + disp]),
// whose ModRM byte is at `modrm`. Through an address register the value register goes into
// the reg field and the address register into r/m, the other way round from putSadr's
// register-to-register order.
static void StoreDReg(RegP value, RegP destination, Tmpl plain, Tmpl withDisp, int32_t modrm) {
    if (destination->kind != rkAReg) {
        putSadr(value, destination, Emit(withDisp) + modrm);
        return;
    }
    const int32_t modrmAt = Emit(destination->disp == 0 ? plain : withDisp) + modrm;
    SetModRM(modrmAt, value->reg, destination->reg);
    // The offset counts from the ModRM byte, not from the template's start, because the word store
    // has a prefix before its opcode and the 4-byte store has none.
    if (destination->disp != 0) Put32At(modrmAt + patch::kDispAfterModRM, destination->disp);
}

// Converts the value to the destination's type, stores it and releases it. The destination stays
// live, as the item notice below may still need its address and the caller releases it.
void store(RegP destination, RegP value, const Symbol* sym) {
    const uint8_t type = destination->mathType;
    value = convertType(type, value);
    if (IsStringType(type)) {
        CopyString(destination, value);
        releaseReg(&value);
    } else if (type == mtReal) {
        // CopyReal goes from memory to memory, so the value must not be in a data register.
        value = InMemory(value);
        const int32_t at = Emit(Tmpl::CopyReal);
        putSadr(value, nullptr, at + patch::kModRM);
        Put32At(at + patch::kDisp, value->disp);
        putSadr(destination, nullptr, at + patch::kCopyRealStoreModRM);
        releaseReg(&value);
    } else if (type == mtShort) {
        value = LoadD(value);
        StoreDReg(value, destination, Tmpl::StoreWordThrough, Tmpl::StoreWordAt, patch::kModRMAfterPrefix);
        releaseReg(&value);
    } else {
        value = LoadD(value);
        StoreDReg(value, destination, Tmpl::StoreThrough, Tmpl::StoreToTemporary, patch::kModRM);
        releaseReg(&value);
    }
    // A dialog item is told that its value changed.
    if (sym && sym->kind == symVariable && sym->varClass != 0 && sym->varClass != 10 && sym->itemNumber > 0) {
        // The class sits above the lower ten bits, which hold the item number: class 7 with item 3
        // gives 7 * 1024 + 3 = 7171. Item numbers must stay below 1024 to keep the two apart.
        const int32_t code = (int32_t{sym->varClass} << 10) | sym->itemNumber;
        // For these two classes a destination that is not a plain memory operand passes its own
        // address, which may differ from the start of the variable. In the other cases the
        // variable's address is formed from EDI and its displacement.
        if ((sym->varClass == 7 || sym->varClass == 13) && destination->kind != rkMem) {
            pushAddr(destination);
        } else {
            regType item{};
            item.kind = rkMem;
            item.reg = kEDI;
            item.mathType = mtInteger;
            item.disp = sym->address;
            RegP scratch = getDReg(mtInteger);
            const int32_t at = Emit(Tmpl::PushAddress);
            putSadr(&item, scratch, at + patch::kModRM);
            SetOpReg(at + patch::kPushAddressPush, scratch->reg);
            releaseReg(&scratch);
        }
        // The constant follows the one-byte opcode, the same place where other templates have
        // their ModRM byte.
        Put32At(Emit(Tmpl::PushImmediate) + patch::kModRM, code);
        callSysRoutine(slot::mstaAction, 8, 0);
    }
}

// Leaves a value in a data register and the flags set by a test against zero. An INTEGER keeps its
// value and is not reduced to 0 or 1, so callers that need exactly 0 or 1 must apply a set
// instruction while the flags still hold.
RegP convertToLogical(RegP r) {
    if (IsStringType(r->mathType)) errorStr(kErrStringCondition, nullptr, nullptr);
    r = Widen(r);
    if (r->mathType == mtReal) {
        r = InMemory(r);
        RegP d = getDReg(mtInteger);
        const int32_t at = Emit(Tmpl::RealToLogical);
        putSadr(r, nullptr, at + patch::kModRM);
        SetRm(at + patch::kLogicalSetModRM, d->reg);
        SetModRM(at + patch::kLogicalWidenModRM, d->reg, d->reg);
        releaseReg(&r);
        return d;
    }
    r = LoadD(r);
    SetRm(Emit(Tmpl::CompareWithZero) + patch::kModRM, r->reg);
    return r;
}

RegP compareOp(int16_t op, RegP left, RegP right) {
    left = Widen(left);
    right = Widen(right);
    const bool strings = IsStringType(left->mathType) || IsStringType(right->mathType);
    Tmpl setTemplate = Tmpl::SetIfNotEqual;
    switch (op) {
    case LESSTHAN: setTemplate = Tmpl::SetIfLess; break;
    case GREATERTHAN: setTemplate = Tmpl::SetIfGreater; break;
    case LESSEQUAL: setTemplate = Tmpl::SetIfLessOrEqual; break;
    case GREATEREQUAL: setTemplate = Tmpl::SetIfGreaterOrEqual; break;
    case EQUAL: setTemplate = Tmpl::SetIfEqual; break;
    default: setTemplate = Tmpl::SetIfNotEqual; break;
    }
    // If either side is a string, the other is converted and both are compared as text. pstrcmp's
    // answer is then compared with 0 by the same relation, so "less than" holds when the answer is
    // negative.
    if (strings) {
        left = ToStringValue(left);
        right = ToStringValue(right);
        pushAddr(right);
        pushAddr(left);
        releaseReg(&right);
        releaseReg(&left);
        RegP c = callSysRoutine(slot::pstrcmp, 8, mtInteger);
        SetRm(Emit(Tmpl::CompareWithZero) + patch::kModRM, c->reg);
        const int32_t at = Emit(setTemplate);
        SetRm(at + patch::kSetModRM, c->reg);
        SetModRM(at + patch::kSetWidenModRM, c->reg, c->reg);
        return c;
    }
    if (left->mathType == mtInteger && right->mathType == mtInteger) {
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(Tmpl::CompareRegisters) + patch::kModRM);
        else putSadr(right, left, Emit(Tmpl::CompareAt) + patch::kModRM);      // cmp reg, [base + disp] (an address register too)
        // The comparison has already read both operands, so they are released before the result
        // register is requested and one of theirs can serve again.
        releaseReg(&right);
        releaseReg(&left);
        RegP d = getDReg(mtInteger);
        const int32_t at = Emit(setTemplate);
        SetRm(at + patch::kSetModRM, d->reg);
        SetModRM(at + patch::kSetWidenModRM, d->reg, d->reg);
        return d;
    }
    left = InMemory(left);
    right = InMemory(right);
    LoadX87(left);
    putSadr(right, nullptr, Emit(right->mathType == mtReal ? Tmpl::CompareReal : Tmpl::CompareInteger) + patch::kModRM);
    releaseReg(&right);
    releaseReg(&left);
    RegP d = getDReg(mtInteger);
    Tmpl t = Tmpl::RealNotEqual;
    // A floating-point comparison does not leave the flags as an integer comparison does, so REAL
    // has its own templates, which load 1 or 0 into the result register.
    switch (op) {
    case LESSTHAN: t = Tmpl::RealLess; break;
    case GREATERTHAN: t = Tmpl::RealGreater; break;
    case LESSEQUAL: t = Tmpl::RealLessOrEqual; break;
    case GREATEREQUAL: t = Tmpl::RealGreaterOrEqual; break;
    case EQUAL: t = Tmpl::RealEqual; break;
    default: t = Tmpl::RealNotEqual; break;
    }
    const int32_t at = Emit(t);
    SetOpReg(at + patch::kRealResultOne, d->reg);
    SetOpReg(at + patch::kRealResultZero, d->reg);
    return d;
}

RegP EvalExpr(SemRec* node) {
    // The code below uses node without a further test, so it depends on errorStr not returning.
    if (!node) errorStr(0, "Internal compiler error - missing expression", nullptr);
    switch (node->kind) {
    case FIXED: return LImmedToD(node->fixed);
    case FLOAT: return LoadRealConstant(node->flt);
    case STRNG: return LoadStringLiteral(node->str.offset);
    case TRUECONST: return LImmedToD(1);
    case FALSECONST: return LImmedToD(0);
    case VARIABLE: return varToReg(node, true, true, nullptr);
    case FUNCCALL: {
        RegP r = funcCall(node, false);
        if (!r) errorStr(0, "A procedure has no value", nullptr);
        return r;
    }
    case GENL_KIND:
        return EvalExpr(node->child[0]);
    case OROP1: case OROP2: return ShortCircuit(true, node->child[0], node->child[1]);
    case ANDOP1: case ANDOP2: return ShortCircuit(false, node->child[0], node->child[1]);
    case NEG: return negop(EvalExpr(node->child[0]));
    case NOTOP1: case NOTOP2: {
        // The set-if-equal below turns the zero test around: NOT 0 gives 1 and NOT 5 gives 0.
        RegP r = convertToLogical(EvalExpr(node->child[0]));
        const int32_t at = Emit(Tmpl::SetIfEqual);
        SetRm(at + patch::kSetModRM, r->reg);
        SetModRM(at + patch::kSetWidenModRM, r->reg, r->reg);
        return r;
    }
    default: break;
    }
    // The left side's code comes first, so function calls in an expression run in source order,
    // and the left operand stays live while the right side is generated.
    RegP left = EvalExpr(node->child[0]);
    RegP right = EvalExpr(node->child[1]);
    return CombineOperands(node->kind, left, right);
}

// Takes over both operands and answers a new one. DIVOPR and DIV share one routine, so the operand
// types, not the spelling, decide between integer and REAL division.
RegP CombineOperands(int16_t kind, RegP left, RegP right) {
    switch (kind) {
    case ADDOPR: return addop(left, right);
    case SUBOPR: return subop(left, right);
    case MPYOPR: return mulop(left, right);
    case DIVOPR: case DIV: return divop(left, right);
    case MOD1: case MOD2: return modop(left, right);
    case EXPOPR: return expop(left, right);
    case LESSTHAN: case GREATERTHAN: case LESSEQUAL: case GREATEREQUAL: case EQUAL:
    case NOTEQUAL1: case NOTEQUAL2:
        return compareOp(kind, left, right);
    default: break;
    }
    errorStr(0, "Internal compiler error - unknown expression", nullptr);
    return nullptr;
}

void booleanEval(SemRec* node) {
    whileCAddrOffset = codeAddrOffset;
    // AND and OR leave the flags of the last side evaluated on both paths, so no new test is
    // needed. If such a node is wrapped in a GENL_KIND node, it is simply tested again from its
    // temporary. A missing node passes this check and is reported by EvalExpr.
    const bool flagsSet = node && (node->kind == OROP1 || node->kind == OROP2 || node->kind == ANDOP1 ||
                                   node->kind == ANDOP2);
    RegP r = EvalExpr(node);
    if (!flagsSet) r = convertToLogical(r);
    releaseReg(&r);
}

}  // namespace vorl
