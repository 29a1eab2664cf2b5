// devtools/codegen/Calls.cpp
// Calls of system functions through the slots and of the block's own functions, the
// arguments of a call, function entries, RETURN, forward references and debugger hooks.
#include "devtools/codegen/CodeGen.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/compiler/ScopeRecords.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace vorl {

// Turns a call node into machine code. funcCall flattens the arguments, pushParmList or DllCall
// pushes them, and the call template is then emitted and its fields patched. Registers are saved
// before a call, and its result is claimed before restoreAREGTEMPs runs. A function whose body has
// no offset yet leaves its field in gPending, which realFunc settles through funcPatchSave once
// the body starts. realFunc also sets funcID and userFunction, which funcReturn needs to judge and
// deliver a value.
bool gDebugMsgsIncluded = false;
// Holds pairs, a line number followed by its include file number, added by emitDebuggerCode for
// kind 0.
std::vector<int32_t> debugLineList;

namespace {

constexpr int16_t kErrValueInHandler = 14, kErrNoValue = 15, kErrCallUndeclared = 16,
                  kErrCallMessage = 17, kErrCallReserved = 18, kErrCallVariable = 19,
                  kErrCallLabel = 20, kErrArgCount = 21, kErrReservedFunction = 43,
                  kErrFunctionTwice = 44, kErrDefinitionDiffers = 45, kErrNotFunction = 46,
                  kErrNotArrayName = 51, kErrNotArray = 52, kErrArrayType = 53, kErrArrayDims = 54,
                  kErrArraySubscripts = 55, kErrSubscriptCount = 63, kErrArrayExpression = 56, kErrNotFunctionArg = 57,
                  kErrFunctionNotReal = 59, kErrAtArgument = 60, kErrNotConnector = 98,
                  kErrDynamicOnlyParm = 95, kErrDynamicOnlyFixed = 96, kErrAddressNotInteger = 109,
                  kErrNotAVariable = 110;
// Marks are OR'ed into the line number handed to the debugger, so line numbers must stay below 1
// << 28.
constexpr int32_t kCallMark = 1 << 28, kAfterCallMark = 2 << 28;

// For each symbol without a position, the code offsets of the 4-byte fields waiting for it. The
// keys are raw pointers, so the map must not outlive the symbols.
std::unordered_map<Symbol*, std::vector<int32_t>> gPending;

// Relies on the order of the type constants: everything from mtByte to mtPointer comes back in
// EAX.
bool IsIntResult(uint8_t t) { return t >= mtByte && t <= mtPointer; }

// Each list node holds the earlier arguments in child[0] and one more in child[1]. Descending
// first into child[0] puts them out in source order; empty places are skipped.
void CollectArgs(SemRec* list, std::vector<SemRec*>& out) {
    if (!list) return;
    if (list->kind == PARMLIST) {
        CollectArgs(list->child[0], out);
        if (list->child[1]) out.push_back(list->child[1]);
    } else {
        out.push_back(list);
    }
}

// Answers the offset of the template, not of its immediate; a caller that patches later adds
// patch::kImmediate itself.
int32_t PushImmediate(int32_t value) {
    const int32_t at = Emit(Tmpl::PushImmediate);
    Put32At(at + patch::kImmediate, value);
    return at;
}

// A number written as an argument of type INTEGER or REAL (or of the number's own type
// where the parameter has none) is pushed as immediates: the words that loading it into a
// register, converting it and storing it in a frame temporary would push, without those
// steps. A real that the x87 load would flag (a denormal) or change (a signalling NaN)
// takes the ordinary way. Answers the bytes pushed, 0 when the argument is no such number.
int32_t PushLiteralArgument(uint8_t type, const SemRec* e) {
    if (!e || (e->kind != FIXED && e->kind != FLOAT)) return 0;
    if (type == 0) type = e->kind == FIXED ? mtInteger : mtReal;
    if (type == mtInteger && e->kind == FIXED) {
        PushImmediate(e->fixed);
        return 4;
    }
    // A FLOAT given to an INTEGER parameter also ends here, so its conversion is left to
    // convertType. Nothing has been pushed on any path that answers 0, so the caller can go on as
    // usual.
    if (type != mtReal) return 0;
    const double value = e->kind == FIXED ? static_cast<double>(e->fixed) : e->flt;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // Bit 51 is the top fraction bit of a double; it is set in a quiet NaN and clear in a
    // signalling one.
    const bool quietNaN = bits >> 51 & 1;
    if (std::fpclassify(value) == FP_SUBNORMAL || (std::isnan(value) && !quietNaN)) return 0;
    // For 1.0 the bits are 0x3FF0000000000000, so 0x3FF00000 is pushed and then 0. The stack grows
    // down, which leaves the low word at the lower address, as a double in memory has it.
    PushImmediate(static_cast<int32_t>(bits >> 32));   // the high word first, as a pushed real
    PushImmediate(static_cast<int32_t>(bits));
    return 8;
}

// Pushes 32-bit memory [base + disp].
void PushMemory(uint8_t base, int32_t disp) {
    // A local operand description that did not come from the register allocator, so there is
    // nothing to release.
    regType m{};
    m.kind = rkMem;
    m.reg = base;
    m.disp = disp;
    putSadr(&m, nullptr, Emit(Tmpl::PushAt) + patch::kModRM);
}

// Pushes the address of a variable's fixed storage (lea into a scratch register, push it).
void PushStorageAddress(const Symbol* sym) {
    regType base{};
    base.kind = rkMem;
    base.reg = sym->storage;
    base.disp = sym->address;
    RegP scratch = getDReg(mtInteger);
    const int32_t at = Emit(Tmpl::PushAddress);
    putSadr(&base, scratch, at + patch::kModRM);
    // The lea and the push share one template but name the register separately, so both places
    // must be patched alike.
    SetOpReg(at + patch::kPushAddressPush, scratch->reg);
    releaseReg(&scratch);
}

// A whole array as a 20-byte descriptor, fields from offset 16 down to 0.
int32_t PushArray(const ParmDesc& d, SemRec* arg, bool dynamicOnly) {
    // The next line reads through arg, so errorStr must not return here.
    if (!arg || arg->kind != VARIABLE) errorStr(kErrArrayExpression, nullptr, nullptr);
    Symbol* sym = arg->child[0]->sym;
    if (sym->kind == symUser) errorStr(kErrNotArrayName, nullptr, sym);
    if (sym->kind != symVariable) errorStr(kErrNotArrayName, nullptr, sym);
    if (sym->dimCount == 0) errorStr(kErrNotArray, nullptr, sym);
    // A parameter of no element type takes arrays of every type (the array functions of
    // the run-time library read the type from the descriptor).
    const bool anyType = d.mathType == mtNone;
    // Applies to a by-value parameter with fewer dimensions than the array. An array of 3
    // dimensions for a parameter of 1 needs 2 subscripts; then dims[1] is pushed as the size and
    // dims[2] as the first stride.
    if (!d.byRef && sym->dimCount > d.dimCount) {
        // The sub-array that the subscripts select: its address, size and first stride.
        if (!anyType && sym->mathType != d.mathType) errorStr(kErrArrayType, nullptr, sym);
        int16_t given = 0;
        RegP element = varToReg(arg, true, false, &given);
        if (sym->dimCount != d.dimCount + given || given == 0) errorStr(kErrSubscriptCount, nullptr, sym);
        pushAddr(element);
        releaseReg(&element);
        PushImmediate(sym->dims[given - 1]);
        PushImmediate(sym->dims[given]);
        PushImmediate(sym->mathType);
        // The handle is 0 even when the array is dynamic: the part is described by its address
        // alone.
        PushImmediate(0);
        return 20;
    }
    if (arg->child[1]) errorStr(kErrArraySubscripts, nullptr, sym);
    if (sym->dimCount != d.dimCount && !d.byRef) errorStr(kErrArrayDims, nullptr, sym);
    // By reference, arrays of different string types may stand for one another; by value the
    // element types must match exactly.
    const bool strings = IsStringType(sym->mathType) && IsStringType(d.mathType);
    if (!anyType && sym->mathType != d.mathType && !(d.byRef && strings)) errorStr(kErrArrayType, nullptr, sym);
    sym->used = 1;
    if (dynamicOnly && sym->storage == stFrame && sym->address > 0) errorStr(kErrDynamicOnlyParm, nullptr, sym);
    if (dynamicOnly && sym->dynHandle == 0) errorStr(kErrDynamicOnlyFixed, nullptr, sym);
    // A positive frame address marks a parameter, whose descriptor already lies in the frame.
    // Copying from offset 16 down to 0 rebuilds it in the same layout.
    if (sym->storage == stFrame && sym->address > 0) {
        for (int32_t off = 16; off >= 0; off -= 4) PushMemory(kEBP, sym->address + off);
        return 20;
    }
    // The address and size of a dynamic array are read from its variable when the code runs; for a
    // fixed array the compiler knows both.
    if (sym->dynHandle != 0) {
        PushMemory(sym->storage, sym->address);
        PushMemory(sym->storage, sym->address + 4);
    } else {
        PushStorageAddress(sym);
        PushImmediate(sym->totalSize);
    }
    PushImmediate(sym->dims[0]);
    PushImmediate(sym->mathType);
    PushImmediate(sym->dynHandle);
    return 20;
}

// Pushes the arguments of a prototyped call, last first; string copies stay in `temps`.
int32_t pushParmList(Symbol* fsym, const std::vector<SemRec*>& args, std::vector<RegP>& temps, bool dynamicOnly) {
    int32_t bytes = 0;
    const int32_t count = static_cast<int32_t>(args.size());
    for (int32_t i = count - 1; i >= 0; --i) {
        SemRec* arg = args[i];
        if (arg->kind == PARMREF) errorStr(kErrAtArgument, nullptr, fsym);
        if (i >= static_cast<int32_t>(fsym->parms->size()))
            errorStr(0, "Internal compiler error - too many params in pushParmList", fsym);
        // Parameter descriptions are stored last first: with three parameters, argument 2 uses
        // entry 0 and argument 0 uses entry 2.
        const ParmDesc& d = (*fsym->parms)[fsym->parms->size() - 1 - i];
        SemRec* e = arg->kind == PARM ? arg->child[0] : arg;
        if (d.kind == 4) {
            if (!e || e->kind != VARIABLE || e->child[0]->sym->kind != symFunction)
                errorStr(kErrNotFunctionArg, nullptr, fsym);
            Symbol* f = e->child[0]->sym;
            if (f->mathType != mtReal) errorStr(kErrFunctionNotReal, nullptr, f);
            // A function argument takes two words, its storage class and then its body offset. For
            // a source function the offset goes through funcPatchSave, as the body may not have
            // been compiled yet.
            PushImmediate(f->storage);
            const int32_t at = PushImmediate(f->bodyOffset);
            if (f->storage == stSourceFunction) funcPatchSave(f, at + patch::kImmediate);
            bytes += 8;
            continue;
        }
        if (d.dimCount > 0) {
            bytes += PushArray(d, e, dynamicOnly);
            continue;
        }
        if (d.mathType == mtPointer) {
            if (!e || e->kind != VARIABLE || e->child[0]->sym->varClass != 10)
                errorStr(kErrNotConnector, nullptr, fsym);
            PushImmediate(e->child[0]->sym->itemNumber);
            bytes += 4;
            continue;
        }
        // Only a variable has an address to hand over, so expressions and numbers are refused.
        if (d.byRef) {
            if (!e || e->kind != VARIABLE) errorStr(kErrNotArrayName, nullptr, fsym);
            RegP v = varToReg(e, true, true, nullptr);
            pushAddr(v);
            releaseReg(&v);
            bytes += 4;
            continue;
        }
        // Comes after the function, array, connector and by-reference cases, which must not
        // receive a plain number.
        if (const int32_t pushed = PushLiteralArgument(d.mathType, e)) {
            bytes += pushed;
            continue;
        }
        RegP v = convertType(d.mathType, EvalExpr(e));
        if (IsStringType(v->mathType)) {
            // The callee gets a string by address, so a value that is not in a temporary yet is
            // put into one. It joins temps instead of being released, because its storage must
            // stay reserved until the call is over.
            if (v->kind != rkTemp) v = makeRealReg(v);
            pushAddr(v);
            temps.push_back(v);
            bytes += 4;
        } else {
            bytes += pushValAndRelease(v);
        }
    }
    return bytes;
}

// One argument of a call through a function address: a variable with its own type and
// size; an array by its data address alone (a dynamic array by its handle).
int32_t PushVariableArgument(SemRec* arg) {
    if (arg->kind == PARMREF) errorStr(kErrAtArgument, nullptr, nullptr);
    SemRec* e = arg->kind == PARM ? arg->child[0] : arg;
    if (!e || e->kind != VARIABLE) errorStr(kErrNotAVariable, nullptr, nullptr);
    Symbol* sym = e->child[0]->sym;
    if (sym->kind != symVariable) errorStr(kErrNotArrayName, nullptr, sym);
    if (sym->dimCount > 0 && !e->child[1]) {
        sym->used = 1;
        // Offset 16 of a parameter's descriptor is the word that PushArray pushed first: the data
        // address, or the handle of a dynamic array.
        if (sym->storage == stFrame && sym->address > 0) PushMemory(kEBP, sym->address + 16);
        else if (sym->dynHandle != 0) PushMemory(sym->storage, sym->address);
        else PushStorageAddress(sym);
        return 4;
    }
    RegP v = varToReg(e, true, true, nullptr);
    if (IsStringType(v->mathType)) {
        pushAddr(v);
        releaseReg(&v);
        return 4;
    }
    return pushValAndRelease(v);
}

// The call kind of a DLL-call function: 1 C, 2 Pascal, 3 stdcall; 0 for any other.
int DllCallKind(const Symbol* fsym) {
    if (fsym->storage != stGlobals) return 0;
    // Each convention owns four consecutive slots: 1197 to 1200 answer 1, 1201 to 1204 answer 2,
    // and 1225 to 1228 answer 3. A system function's bodyOffset is its slot entry, so comparing
    // offsets identifies it.
    for (int i = 0; i < 4; ++i) {
        if (fsym->bodyOffset == SlotEntry(1197 + i)) return 1;
        if (fsym->bodyOffset == SlotEntry(1201 + i)) return 2;
        if (fsym->bodyOffset == SlotEntry(1225 + i)) return 3;
    }
    return 0;
}

// For these three slots PushArray refuses fixed arrays and arrays that are themselves parameters.
bool DynamicOnly(const Symbol* fsym) {
    return fsym->storage == stGlobals &&
           (fsym->bodyOffset == SlotEntry(35) || fsym->bodyOffset == SlotEntry(37) || fsym->bodyOffset == SlotEntry(89));
}

void ResolvePending(Symbol* sym, int32_t position) {
    auto it = gPending.find(sym);
    if (it == gPending.end()) return;
    for (int32_t field : it->second) {
        // Opcode 0x68 pushes an immediate, so its field takes the position itself; any other field
        // is relative to its own end. With position 100 and field 40, a push gets 100 and a call
        // gets 100 - 44 = 56.
        if (static_cast<uint8_t>(codeStart[field - 1]) == 0x68) Put32At(field, position);
        else Put32At(field, position - (field + 4));
    }
    gPending.erase(it);
}

bool SameParms(const std::vector<ParmDesc>& a, const std::vector<ParmDesc>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].mathType != b[i].mathType) return false;
        // Dimensions and strides are compared for kind 3 alone; for other kinds, matching kind and
        // type is enough.
        if (a[i].kind == 3) {
            if (a[i].dimCount != b[i].dimCount) return false;
            for (int k = 0; k < a[i].dimCount; ++k)
                if (a[i].strides[k] != b[i].strides[k]) return false;
        }
    }
    return true;
}

RegP callFunc(Symbol* fsym, int32_t argumentBytes) {
    if (SameName(fsym->name, "DEBUGMSG") || SameName(fsym->name, "DEBUGWRITE")) gDebugMsgsIncluded = true;
    RegP result = nullptr;
    if (fsym->mathType == mtReal) {
        // The temporary for a real is reserved before the call, and the x87 result is stored into
        // it afterwards.
        result = getRealReg(mtReal);
    } else if (IsStringType(fsym->mathType)) {
        result = getRealReg(fsym->mathType);
        // Pushed after all arguments, so the buffer address is nearest the return address;
        // funcReturn finds it at [ebp + 8]. Its 4 bytes count as arguments, so they are removed
        // with the rest.
        pushAddr(result);
        argumentBytes += 4;
    }
    saveRegs();
    if (fsym->storage == stGlobals) {
        const int32_t at = Emit(Tmpl::SystemCall);
        // bodyOffset is the slot's entry and the call needs the field 2 bytes into it, the place
        // callSysRoutine names with SlotField.
        Put32At(at + patch::kCallTarget, fsym->bodyOffset + 2);
        Put32At(at + patch::kCallTrampoline, SlotField(slot::callEveryOne));
        Put32At(at + patch::kCallArgumentBytes, argumentBytes);
    } else {
        const int32_t at = Emit(Tmpl::CallFunction);
        const int32_t distance = at + patch::kCallFunctionDistance;
        // Offset 0 means that the body has not been reached. A body at 100 called from a field at
        // 200 gets 100 - 204 = -104.
        if (fsym->bodyOffset != 0) Put32At(distance, fsym->bodyOffset - (distance + 4));
        else funcPatchSave(fsym, distance);
        Put32At(at + patch::kCallFunctionArgumentBytes, argumentBytes);
    }
    if (IsIntResult(fsym->mathType)) {
        // Claimed after the call, since the value does not exist before it; if the allocator gives
        // another register than EAX, the value is moved there.
        result = getDReg(mtInteger);
        if (result->reg != kEAX) SetModRM(Emit(Tmpl::MoveResult) + patch::kModRM, result->reg, kEAX);
    } else if (fsym->mathType == mtReal) {
        putSadr(result, nullptr, Emit(Tmpl::StoreReal) + patch::kModRM);
    }
    restoreAREGTEMPs();
    return result;
}

// A call through a function address held in the first argument (a DLL entry point): the
// other arguments are pushed as the convention asks, and the callee of the Pascal and
// stdcall conventions removes them itself.
RegP DllCall(Symbol* fsym, int kind, const std::vector<SemRec*>& args, bool statement) {
    if (args.empty()) errorStr(kErrArgCount, nullptr, fsym);
    int32_t bytes = 0;
    const int32_t n = static_cast<int32_t>(args.size());
    // Pascal order pushes the arguments left to right, the others right to left. Both loops leave
    // out argument 0, which is the address to call and is not passed on.
    if (kind == 2) {
        for (int32_t i = 1; i < n; ++i) bytes += PushVariableArgument(args[i]);
    } else {
        for (int32_t i = n - 1; i >= 1; --i) bytes += PushVariableArgument(args[i]);
    }
    SemRec* first = args[0]->kind == PARM ? args[0]->child[0] : args[0];
    if (args[0]->kind == PARMREF) errorStr(kErrAtArgument, nullptr, fsym);
    RegP address = EvalExpr(first);
    if (address->mathType != mtInteger) errorStr(kErrAddressNotInteger, nullptr, fsym);
    // The call template reaches the address through base plus displacement, so a value held in a
    // register must first be stored in memory.
    if (address->kind != rkMem && address->kind != rkTemp) address = makeRealReg(address);
    emitDebuggerCode(kCallMark);
    RegP result = fsym->mathType == mtReal ? getRealReg(mtReal) : nullptr;
    saveRegs();
    const int32_t at = Emit(Tmpl::CallThroughVariable);   // lea eax, [the variable]; call [esi + 554]; add esp, n
    SetModRM(at + patch::kModRM, kEAX, address->reg);
    Put32At(at + patch::kCallTarget, address->disp);
    Put32At(at + patch::kCallTrampoline, SlotField(slot::callEveryOne));
    // With kind 1 the caller removes the arguments; for the others the template's stack adjustment
    // becomes 0, or they would be removed twice.
    Put32At(at + patch::kCallArgumentBytes, kind == 1 ? bytes : 0);
    releaseReg(&address);
    if (IsIntResult(fsym->mathType)) {
        result = getDReg(mtInteger);
        if (result->reg != kEAX) SetModRM(Emit(Tmpl::MoveResult) + patch::kModRM, result->reg, kEAX);
    } else if (fsym->mathType == mtReal) {
        putSadr(result, nullptr, Emit(Tmpl::StoreReal) + patch::kModRM);
    }
    restoreAREGTEMPs();
    if (statement && result) releaseReg(&result);
    emitDebuggerCode(kAfterCallMark);
    return result;
}

}  // namespace

// The caller has already pushed argumentBytes bytes of arguments. Only mtInteger and mtReal
// produce a result; any other type answers null.
RegP callSysRoutine(int32_t s, int32_t argumentBytes, uint8_t resultType) {
    RegP result = nullptr;
    if (resultType == mtReal) result = getRealReg(mtReal);
    saveRegs();
    const int32_t at = Emit(Tmpl::SystemCall);
    Put32At(at + patch::kCallTarget, SlotField(s));
    Put32At(at + patch::kCallTrampoline, SlotField(slot::callEveryOne));
    Put32At(at + patch::kCallArgumentBytes, argumentBytes);
    if (resultType == mtInteger) {
        result = getDReg(mtInteger);
        if (result->reg != kEAX) SetModRM(Emit(Tmpl::MoveResult) + patch::kModRM, result->reg, kEAX);
    } else if (resultType == mtReal) {
        putSadr(result, nullptr, Emit(Tmpl::StoreReal) + patch::kModRM);
    }
    restoreAREGTEMPs();
    return result;
}

RegP funcCall(SemRec* call, bool statement) {
    Symbol* fsym = call->child[0]->sym;
    switch (fsym->kind) {
    case symFunction: break;
    case symUser: errorStr(kErrCallUndeclared, nullptr, fsym); break;
    case symMessage: errorStr(kErrCallMessage, nullptr, fsym); break;
    case symReserved: errorStr(kErrCallReserved, nullptr, fsym); break;
    case symLabel: errorStr(kErrCallLabel, nullptr, fsym); break;
    default: errorStr(kErrCallVariable, nullptr, fsym); break;
    }
    std::vector<SemRec*> args;
    CollectArgs(call->child[1], args);
    // Must come before the count check: a DLL call takes a variable number of arguments and has no
    // prototype for those after the address.
    if (const int kind = DllCallKind(fsym)) return DllCall(fsym, kind, args, statement);
    if (static_cast<int32_t>(args.size()) != fsym->parmCount || !fsym->parms) errorStr(kErrArgCount, nullptr, fsym);
    std::vector<RegP> temps;
    const int32_t bytes = pushParmList(fsym, args, temps, DynamicOnly(fsym));
    emitDebuggerCode(kCallMark);
    RegP result = callFunc(fsym, bytes);
    // Safe to give up only now, since the callee read its string arguments from these temporaries.
    for (RegP& t : temps) releaseReg(&t);
    // A call used as a statement has no one to take its result, so the register or temporary is
    // freed here.
    if (statement && result) releaseReg(&result);
    emitDebuggerCode(kAfterCallMark);
    return result;
}

// Does two jobs. With a field of 0 or more it patches the field at once if the symbol has a
// position, or else queues it. With a negative field it fills all queued fields, so the caller
// must have set bodyOffset or labelPos beforehand.
void funcPatchSave(Symbol* sym, int32_t field) {
    const bool defined = sym->kind == symLabel ? sym->labelDefined != 0 : sym->bodyOffset != 0;
    if (field >= 0 && !defined) {
        gPending[sym].push_back(field);
        return;
    }
    const int32_t position = sym->kind == symLabel ? sym->labelPos : sym->bodyOffset;
    if (field >= 0) {
        if (static_cast<uint8_t>(codeStart[field - 1]) == 0x68) Put32At(field, position);
        else Put32At(field, position - (field + 4));
        return;
    }
    ResolvePending(sym, position);
}

SemRec* realFunc(SemRec* node) {
    funcFirstLine = errorLinesCompiled;
    initRegisters();
    SemRec* parms = node->child[0];
    Symbol* fsym = parms->child[1]->sym;
    // An undeclared function is declared from its own definition; fwdEnd must leave the parameter
    // list and argSize in place, as they are read below.
    if (fsym->kind == symUser) fwdEnd(node, false);
    else if (fsym->kind == symReserved) errorStr(kErrReservedFunction, nullptr, fsym);
    else if (fsym->kind != symFunction || fsym->storage != stSourceFunction) errorStr(kErrNotFunction, nullptr, fsym);
    else if (fsym->bodyOffset != 0) errorStr(kErrFunctionTwice, nullptr, fsym);

    // Set before funcPatchSave, which reads it to fill the waiting calls. It also gives calls
    // inside the body a known target, so recursion needs no queueing.
    fsym->bodyOffset = codeAddrOffset;
    funcPatchSave(fsym, -1);

    // The parameters become variables of the body, the last one highest in the frame.
    pLevel = 1;
    // Parameters are laid out from argSize, and the reset to 0 further down starts the body's own
    // variables. The array code depends on this split, taking a positive frame address to mean a
    // parameter.
    frameAddr = fsym->argSize;
    // The definition's parameters go into a scratch symbol, so that the declared list stays intact
    // for SameParms. Both locals vanish on return, so nothing may keep a pointer to them.
    Symbol definition{};
    std::vector<ParmDesc> defined;
    definition.parms = &defined;
    std::strcpy(definition.name, fsym->name);
    makeParmList(&definition, parms->child[2], 1);
    if (!SameParms(defined, *fsym->parms) || transMathType(parms->child[0]) != fsym->mathType)
        errorStr(kErrDefinitionDiffers, nullptr, fsym);
    frameAddr = 0;
    for (Symbol* chain : symtab)
        for (Symbol* s = chain; s; s = s->next)
            if (s->level >= 1 && s->kind == symVariable) s->assigned = 1;   // parameters hold values

    funcID = fsym;
    // funcReturn uses userFunction to demand or forbid a value. hasReturned starts out true when
    // there is no value to return.
    userFunction = fsym->mathType != mtNone;
    hasReturned = !userFunction;
    prologueOffset = codeAddrOffset;
    if (generateStackCheck) {
        const int32_t at = Emit(Tmpl::EnterChecked);
        Put32At(at + patch::kStackLimitDisp, kStackLimitOffset);
        Put32At(at + patch::kStackOverflowSlot, kStackOverOffset);
        callAbortPeriod();
    } else {
        Emit(Tmpl::Enter);
        fsym->bodyOffset = prologueOffset;
    }
    // Mark 3 reports the function entry; the plain call after it also records the line in
    // debugLineList.
    emitDebuggerCode(3 << 28);
    emitDebuggerCode(0);
    disp_semp(node);
    return nullptr;
}

SemRec* funcReturn(SemRec* node) {
    SemRec* value = node ? node->child[0] : nullptr;
    emitDebuggerCode(0);
    if (value && !userFunction) errorStr(kErrValueInHandler, nullptr, funcID);
    if (!value && userFunction) errorStr(kErrNoValue, nullptr, funcID);
    if (value) {
        const uint8_t type = funcID->mathType;
        RegP r = EvalExpr(value);
        if (IsStringType(type)) {
            // The caller owns the result buffer and passed its address, so the string is stored
            // through that pointer rather than returned in a register.
            RegP dest = getAReg(type);
            const int32_t at = Emit(Tmpl::LoadIndirect);   // the result buffer's address, at [ebp + 8]
            SetModRM(at + patch::kModRM, dest->reg, kEBP);
            Put32At(at + patch::kDisp, 8);
            store(dest, r, nullptr);
            releaseReg(&dest);
        } else if (type == mtReal) {
            r = convertType(mtReal, r);
            // The x87 loads from memory only, so a real held in data registers goes to a temporary
            // first.
            if (r->kind == rkDReg) r = makeRealReg(r);
            putSadr(r, nullptr, Emit(Tmpl::LoadReal) + patch::kModRM);
            releaseReg(&r);
        } else {
            r = convertToLongD(r);
            // Callers expect integer results in EAX, whichever register the expression ended in.
            if (r->reg != kEAX) SetModRM(Emit(Tmpl::MoveResult) + patch::kModRM, kEAX, r->reg);
            releaseReg(&r);
        }
    }
    Emit(Tmpl::Return);
    hasReturned = true;
    disp_semp(node);
    return nullptr;
}

void emitDebuggerCode(int32_t kind) {
    if (!debuggingVorl || !gMcod) return;
    const int32_t include = inclFileNumber[inclFileNestedStackIndex];
    if (kind == 0) {
        debugLineList.push_back(errorLinesCompiled);
        debugLineList.push_back(include);
    }
    SetOpReg(Emit(Tmpl::PushRegister), kEBP);
    Put32At(Emit(Tmpl::PushCode) + patch::kImmediate, include);
    Put32At(Emit(Tmpl::PushCode) + patch::kImmediate, errorLinesCompiled | kind);
    callSysRoutine(slot::DebuggerCall, 12, 0);
}

// Clears what one compilation leaves behind; a queued field left over would be patched into the
// code of the next one.
void ResetCalls() {
    gPending.clear();
    gDebugMsgsIncluded = false;
    debugLineList.clear();
    gStringFixups.clear();
}

}  // namespace vorl
