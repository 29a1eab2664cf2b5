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

int32_t whileCAddrOffset = 0;
int16_t subStart = 0;
std::vector<StringFixup> gStringFixups;

namespace {

constexpr int16_t kErrStringByValue = 23, kErrSubStrings = 24, kErrMulStrings = 25,
                  kErrDivStrings = 26, kErrPowStrings = 28, kErrNegString = 29,
                  kErrStringCondition = 30, kErrStringNumber = 31, kErrStringLogic = 50;

bool IsIntType(uint8_t t) { return t == mtInteger || t == mtShort || t == mtByte || t == mtPointer; }

// A 2-byte integer becomes INTEGER.
RegP Widen(RegP r) { return r->mathType == mtShort ? convertType(mtInteger, r) : r; }

// An operand that the memory forms of the templates can reach: a register value goes
// into a frame temporary first.
RegP InMemory(RegP r) {
    if (r->kind == rkDReg) return makeRealReg(r);
    return r;
}

int32_t StrcpySlot(uint8_t type) {
    return type == mtStr15 ? slot::myStrcpy15 : type == mtStr31 ? slot::myStrcpy31 : slot::myStrcpy;
}

// Copies string `source` into `destination` by the copy routine of the destination's type.
void CopyString(RegP destination, RegP source) {
    pushAddr(source);
    pushAddr(destination);
    callSysRoutine(StrcpySlot(destination->mathType), 8, 0);
}

RegP LoadRealConstant(double value) {
    RegP t = getRealReg(mtReal);
    RegP scratch = getDReg(mtInteger);
    const int32_t at = Emit(5);
    std::memcpy(codeStart + at + 5, &value, 8);
    SetOpReg(at + 13, scratch->reg);                 // pop reg
    SetRm(at + 15, scratch->reg);                    // fld qword [reg]
    SetRm(at + 17, kEBP);                            // fstp qword [ebp + t]
    Put32At(at + 18, t->disp);
    releaseReg(&scratch);
    return t;
}

RegP LoadStringLiteral(int32_t stringOffset) {
    RegP t = getRealReg(mtString);
    saveRegs();
    // EDX is free after saving: it carries the literal's and the buffer's address.
    const int32_t at = Emit(28);
    gStringFixups.push_back({at + 8, stringOffset});
    SetRm(at + 14, kEBP);
    Put32At(at + 15, t->disp);
    callSysRoutine(slot::myStrcpy, 8, 0);
    return t;
}

// Loads an operand into a data register (any kind) without converting its type.
RegP LoadD(RegP r) {
    if (r->kind == rkDReg) return r;
    RegP d = getDReg(r->mathType);
    if (r->kind == rkAReg && r->disp == 0) {
        putSadr(r, d, Emit(16) + 1);
    } else {
        putSadr(r, d, Emit(17) + 1);
    }
    releaseReg(&r);
    return d;
}

// fld of a real operand, fild of an integer one (held in memory).
void LoadX87(RegP r) {
    if (r->mathType == mtReal) putSadr(r, nullptr, Emit(65) + 1);
    else putSadr(r, nullptr, Emit(66) + 1);
}

RegP StoreX87Result() {
    RegP t = getRealReg(mtReal);
    putSadr(t, nullptr, Emit(67) + 1);
    return t;
}

RegP RealBinop(int16_t op, RegP left, RegP right) {
    const bool commutative = op == ADDOPR || op == MPYOPR;
    if (commutative && right->kind == rkTemp && right->mathType == mtReal && left->mathType != mtReal) {
        RegP s = left;
        left = right;
        right = s;
    }
    left = InMemory(Widen(left));
    right = InMemory(Widen(right));
    LoadX87(left);
    const bool realRight = right->mathType == mtReal;
    int16_t t = 0;
    switch (op) {
    case ADDOPR: t = realRight ? 70 : 71; break;
    case SUBOPR: t = realRight ? 79 : 80; break;
    case MPYOPR: t = realRight ? 77 : 78; break;
    default: t = realRight ? 75 : 76; break;
    }
    putSadr(right, nullptr, Emit(t) + 1);
    releaseReg(&left);
    releaseReg(&right);
    return StoreX87Result();
}

RegP IntCall(int32_t routine, RegP left, RegP right) {
    pushValAndRelease(convertToLongD(right));
    pushValAndRelease(convertToLongD(left));
    return callSysRoutine(routine, 8, mtInteger);
}

RegP ToStringValue(RegP r) {
    if (IsStringType(r->mathType)) return r;
    return convertType(mtString, r);
}

RegP addop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) {
        left = ToStringValue(left);
        right = ToStringValue(right);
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
        if (right->kind == rkDReg && left->kind != rkDReg) {
            RegP s = left;
            left = right;
            right = s;
        }
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(21) + 1);
        else if (right->kind == rkAReg && right->disp == 0) putSadr(right, left, Emit(19) + 1);
        else putSadr(right, left, Emit(20) + 1);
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
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(24) + 1);
        else if (right->kind == rkAReg && right->disp == 0) putSadr(right, left, Emit(22) + 1);
        else putSadr(right, left, Emit(23) + 1);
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

RegP divop(RegP left, RegP right) {
    if (IsStringType(left->mathType) || IsStringType(right->mathType)) errorStr(kErrDivStrings, nullptr, nullptr);
    left = Widen(left);
    right = Widen(right);
    if (left->mathType == mtInteger && right->mathType == mtInteger) return IntCall(slot::longDiv, left, right);
    return RealBinop(DIVOPR, left, right);
}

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
        Emit(69);
        releaseReg(&r);
        return StoreX87Result();
    }
    r = LoadD(r);
    SetRm(Emit(50) + 1, r->reg);
    return r;
}

// Both sides of AND and OR leave their logical value in one frame temporary, so the
// value is the same whichever side decided; the flags stay set for a conditional jump.
RegP LogicalInto(RegP r, RegP result) {
    if (IsStringType(r->mathType)) errorStr(kErrStringLogic, nullptr, nullptr);
    r = convertToLogical(r);
    const int32_t at = Emit(56);                  // setne: the value becomes 0 or 1
    SetRm(at + 2, r->reg);
    SetModRM(at + 5, r->reg, r->reg);
    putSadr(r, result, Emit(12) + 1);             // mov [ebp + t], reg (flags kept)
    releaseReg(&r);
    return result;
}

RegP ShortCircuit(bool isOr, SemRec* leftNode, SemRec* rightNode) {
    RegP result = getRealReg(mtInteger);
    const uint32_t floor = BeginConditional();
    RegP left = EvalExpr(leftNode);
    if (IsStringType(left->mathType)) errorStr(kErrStringCondition, nullptr, nullptr);
    LogicalInto(left, result);
    const int32_t jump = Emit(isOr ? 43 : 41);
    RegP right = EvalExpr(rightNode);
    LogicalInto(right, result);
    Put32At(jump + 2, codeAddrOffset - (jump + 6));
    EndConditional(floor);
    return result;
}

}  // namespace

int32_t sizeofMathType(uint8_t mathType) { return TypeSize(mathType); }
bool IsStringType(uint8_t t) { return t == mtString || t == mtStr15 || t == mtStr31; }

RegP LImmedToD(int32_t value) {
    RegP d = getDReg(mtInteger);
    const int32_t at = Emit(8);
    SetOpReg(at, d->reg);
    Put32At(at + 1, value);
    return d;
}

void AddLImD(int32_t value, RegP reg) {
    if (value >= 1 && value <= 127) {
        const int32_t at = Emit(52);
        SetRm(at + 1, reg->reg);
        codeStart[at + 2] = static_cast<char>(value);
    } else {
        const int32_t at = Emit(51);
        SetRm(at + 1, reg->reg);
        Put32At(at + 2, value);
    }
}

RegP convertToLongD(RegP r) {
    r = convertType(mtInteger, r);
    return LoadD(r);
}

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
        const int32_t at = Emit(15);
        putSadr(r, nullptr, at + 1);
        Put32At(at + 2, r->disp);
        SetRm(at + 7, kEBP);
        Put32At(at + 8, t->disp);
        releaseReg(&r);
        return t;
    }
    if (type == mtShort) r = convertType(mtInteger, r);
    r = LoadD(r);
    RegP t = getRealReg(mtInteger);
    putSadr(r, t, Emit(12) + 1);
    releaseReg(&r);
    return t;
}

void pushAddr(RegP& r) {
    if (r->kind == rkTemp && r->form == 2) {         // a saved address: push it as it is
        putSadr(r, nullptr, Emit(32) + 1);
        return;
    }
    if (r->mathType == mtShort) r = convertType(mtInteger, r);
    if (r->kind == rkDReg) r = makeRealReg(r);
    if (r->kind == rkAReg) {
        if (r->disp != 0) {                            // the address register takes its displacement
            const int32_t at = Emit(27);
            SetModRM(at + 1, r->reg, r->reg);
            Put32At(at + 2, r->disp);
            r->disp = 0;
        }
        SetOpReg(Emit(25), r->reg);
        return;
    }
    RegP scratch = getDReg(mtInteger);
    const int32_t at = Emit(26);
    putSadr(r, scratch, at + 1);
    SetOpReg(at + 6, scratch->reg);
    releaseReg(&scratch);
}

int32_t pushValAndRelease(RegP r) {
    if (IsStringType(r->mathType)) errorStr(kErrStringByValue, nullptr, nullptr);
    if (r->mathType == mtShort) r = convertType(mtInteger, r);
    if (r->mathType == mtReal) {
        if (r->kind == rkDReg) r = makeRealReg(r);
        // An address register serves as its own scratch register.
        RegP scratch = r->kind == rkAReg ? nullptr : getDReg(mtInteger);
        const uint8_t reg = scratch ? scratch->reg : r->reg;
        const int32_t at = Emit(29);
        regType target{};
        target.kind = rkDReg;
        target.reg = reg;
        putSadr(r, &target, at + 1);
        Put32At(at + 2, r->disp + 4);
        SetRm(at + 7, reg);
        SetRm(at + 9, reg);
        SetRm(at + 12, reg);
        releaseReg(&scratch);
        releaseReg(&r);
        return 8;
    }
    if (r->kind == rkDReg) SetOpReg(Emit(30), r->reg);
    else if (r->kind == rkAReg && r->disp == 0) SetRm(Emit(31) + 1, r->reg);
    else putSadr(r, nullptr, Emit(32) + 1);
    releaseReg(&r);
    return 4;
}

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
        const int32_t typeAt = Emit(47);
        Put32At(typeAt + 1, r->mathType == mtReal ? 6 : 3);
        pushAddr(r);
        pushAddr(t);
        releaseReg(&r);
        callSysRoutine(slot::strConvert, 12, 0);
        return convertType(target, t);
    }
    if (from == mtReal && target == mtInteger) {
        const int32_t bytes = pushValAndRelease(r);
        return callSysRoutine(slot::myInt, bytes, mtInteger);
    }
    if (from == mtShort && target == mtInteger) {
        if (r->kind == rkDReg) {
            SetModRM(Emit(38) + 2, r->reg, r->reg);
            r->mathType = mtInteger;
            return r;
        }
        RegP d = getDReg(mtInteger);
        putSadr(r, d, Emit(18) + 2);
        releaseReg(&r);
        return d;
    }
    if (IsIntType(from) && target == mtReal) {
        if (from == mtShort) r = convertType(mtInteger, r);
        r = InMemory(r);
        putSadr(r, nullptr, Emit(66) + 1);
        releaseReg(&r);
        return StoreX87Result();
    }
    if (from == mtReal && target == mtShort) {
        r = convertType(mtInteger, r);
        r->mathType = mtShort;
        return r;
    }
    if (from == mtInteger && target == mtShort) {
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
static void StoreDReg(RegP value, RegP destination, int16_t plain, int16_t withDisp, int32_t modrm) {
    if (destination->kind != rkAReg) {
        putSadr(value, destination, Emit(withDisp) + modrm);
        return;
    }
    const int32_t at = Emit(destination->disp == 0 ? plain : withDisp) + modrm;
    SetModRM(at, value->reg, destination->reg);
    if (destination->disp != 0) Put32At(at + 1, destination->disp);
}

void store(RegP destination, RegP value, const Symbol* sym) {
    const uint8_t type = destination->mathType;
    value = convertType(type, value);
    if (IsStringType(type)) {
        CopyString(destination, value);
        releaseReg(&value);
    } else if (type == mtReal) {
        value = InMemory(value);
        const int32_t at = Emit(15);
        putSadr(value, nullptr, at + 1);
        Put32At(at + 2, value->disp);
        putSadr(destination, nullptr, at + 7);
        releaseReg(&value);
    } else if (type == mtShort) {
        value = LoadD(value);
        StoreDReg(value, destination, 13, 14, 2);
        releaseReg(&value);
    } else {
        value = LoadD(value);
        StoreDReg(value, destination, 11, 12, 1);
        releaseReg(&value);
    }
    // A dialog item is told that its value changed.
    if (sym && sym->kind == symVariable && sym->varClass != 0 && sym->varClass != 10 && sym->itemNumber > 0) {
        const int32_t code = (int32_t{sym->varClass} << 10) | sym->itemNumber;
        if ((sym->varClass == 7 || sym->varClass == 13) && destination->kind != rkMem) {
            pushAddr(destination);
        } else {
            regType item{};
            item.kind = rkMem;
            item.reg = kEDI;
            item.mathType = mtInteger;
            item.disp = sym->address;
            RegP scratch = getDReg(mtInteger);
            const int32_t at = Emit(26);
            putSadr(&item, scratch, at + 1);
            SetOpReg(at + 6, scratch->reg);
            releaseReg(&scratch);
        }
        Put32At(Emit(47) + 1, code);
        callSysRoutine(slot::mstaAction, 8, 0);
    }
}

RegP convertToLogical(RegP r) {
    if (IsStringType(r->mathType)) errorStr(kErrStringCondition, nullptr, nullptr);
    r = Widen(r);
    if (r->mathType == mtReal) {
        r = InMemory(r);
        RegP d = getDReg(mtInteger);
        const int32_t at = Emit(74);
        putSadr(r, nullptr, at + 1);
        SetRm(at + 18, d->reg);
        SetModRM(at + 21, d->reg, d->reg);
        releaseReg(&r);
        return d;
    }
    r = LoadD(r);
    SetRm(Emit(61) + 1, r->reg);
    return r;
}

RegP compareOp(int16_t op, RegP left, RegP right) {
    left = Widen(left);
    right = Widen(right);
    const bool strings = IsStringType(left->mathType) || IsStringType(right->mathType);
    int16_t setTemplate = 0;
    switch (op) {
    case LESSTHAN: setTemplate = 53; break;
    case GREATERTHAN: setTemplate = 58; break;
    case LESSEQUAL: setTemplate = 54; break;
    case GREATEREQUAL: setTemplate = 57; break;
    case EQUAL: setTemplate = 55; break;
    default: setTemplate = 56; break;
    }
    if (strings) {
        left = ToStringValue(left);
        right = ToStringValue(right);
        pushAddr(right);
        pushAddr(left);
        releaseReg(&right);
        releaseReg(&left);
        RegP c = callSysRoutine(slot::pstrcmp, 8, mtInteger);
        SetRm(Emit(61) + 1, c->reg);
        const int32_t at = Emit(setTemplate);
        SetRm(at + 2, c->reg);
        SetModRM(at + 5, c->reg, c->reg);
        return c;
    }
    if (left->mathType == mtInteger && right->mathType == mtInteger) {
        left = LoadD(left);
        if (right->kind == rkDReg) putSadr(right, left, Emit(45) + 1);
        else putSadr(right, left, Emit(46) + 1);      // cmp reg, [base + disp] (an address register too)
        releaseReg(&right);
        releaseReg(&left);
        RegP d = getDReg(mtInteger);
        const int32_t at = Emit(setTemplate);
        SetRm(at + 2, d->reg);
        SetModRM(at + 5, d->reg, d->reg);
        return d;
    }
    left = InMemory(left);
    right = InMemory(right);
    LoadX87(left);
    putSadr(right, nullptr, Emit(right->mathType == mtReal ? 72 : 73) + 1);
    releaseReg(&right);
    releaseReg(&left);
    RegP d = getDReg(mtInteger);
    int16_t t = 0;
    switch (op) {
    case LESSTHAN: t = 82; break;
    case GREATERTHAN: t = 83; break;
    case LESSEQUAL: t = 84; break;
    case GREATEREQUAL: t = 85; break;
    case EQUAL: t = 86; break;
    default: t = 87; break;
    }
    const int32_t at = Emit(t);
    SetOpReg(at + 4, d->reg);
    SetOpReg(at + 11, d->reg);
    return d;
}

RegP EvalExpr(SemRec* node) {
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
        RegP r = convertToLogical(EvalExpr(node->child[0]));
        const int32_t at = Emit(55);
        SetRm(at + 2, r->reg);
        SetModRM(at + 5, r->reg, r->reg);
        return r;
    }
    default: break;
    }
    RegP left = EvalExpr(node->child[0]);
    RegP right = EvalExpr(node->child[1]);
    return CombineOperands(node->kind, left, right);
}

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
    const bool flagsSet = node && (node->kind == OROP1 || node->kind == OROP2 || node->kind == ANDOP1 ||
                                   node->kind == ANDOP2);
    RegP r = EvalExpr(node);
    if (!flagsSet) r = convertToLogical(r);
    releaseReg(&r);
}

}  // namespace vorl
