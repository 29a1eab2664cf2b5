// devtools/codegen/VariableAccess.cpp
// Variable references (scalars, connectors, string parameters, array elements with their
// index and nil checks) and the assignment statements.
#include "devtools/codegen/CodeGen.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <string>

namespace vorl {

namespace {

constexpr int16_t kErrNegativeSubscript = 62, kVariableAccessErrSubscriptCount = 63, kErrEmptySubscript = 116,
                  kErrUndeclared = 61, kErrReadBeforeAssign = 119;
constexpr const char* kKindText[] = {"symerr", "user", "compiler reserved word", "variable",
                                     "function", "constant", "label", "system message name"};

// The identification of a variable in run-time checks.
int32_t VariableCode(const Symbol* sym) {
    if (sym->staticSeq > 0) return sym->staticSeq;
    uint32_t code = 0;
    bool ended = false;   // a name shorter than four characters is padded with zeros
    for (int i = 0; i < 4; ++i) {
        ended = ended || sym->name[i] == 0;
        code = (code << 8) | (ended ? 0u : static_cast<uint8_t>(sym->name[i]));
    }
    return static_cast<int32_t>(code);
}

bool IsArrayParm(const Symbol* sym) { return sym->storage == stFrame && sym->address > 0 && sym->dimCount > 0; }

// Collects the subscripts of a dimension list, left to right.
int CollectDims(SemRec* list, SemRec** out) {
    if (!list) return 0;
    if (list->kind == DIMLIST) {
        int n = CollectDims(list->child[0], out);
        if (n > kMaxDims) return n;
        out[n] = list->child[1];
        return n + 1;
    }
    out[0] = list;
    return 1;
}

// The element offset of a subscripted reference: a constant part and, when a subscript
// is not constant, an index register.
RegP calcOffset(Symbol* sym, SemRec* dimList, int32_t* constOffset, int16_t* count) {
    SemRec* dims[kMaxDims + 2] = {};
    const int n = CollectDims(dimList, dims);
    *constOffset = 0;
    *count = 0;
    RegP index = nullptr;
    for (int i = 0; i < n; ++i) {
        if (i >= sym->dimCount) errorStr(kVariableAccessErrSubscriptCount, nullptr, sym);
        SemRec* d = dims[i];
        if (d->kind == DIMEMPTY) errorStr(kErrEmptySubscript, nullptr, sym);
        const int32_t stride = sym->dims[i];
        SemRec* e = d->child[0];
        if (e && e->kind == FIXED) {
            const int64_t k = int64_t{e->fixed} - subStart;
            if (k < 0) errorStr(kErrNegativeSubscript, nullptr, sym);
            // An offset past 32 bits stays past the array, for the run-time check to report.
            const int64_t sum = *constOffset + k * stride;
            *constOffset = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
        } else {
            RegP v = convertToLongD(EvalExpr(e));
            if (subStart == 1) AddLImD(-1, v);
            int32_t bytes = 0;
            if (stride < -128 || stride > 127) {
                Put32At(Emit(Tmpl::PushImmediate) + patch::kModRM, stride);
                bytes = 4;
            } else {
                bytes = pushValAndRelease(LImmedToD(stride));
            }
            bytes += pushValAndRelease(v);
            RegP product = callSysRoutine(slot::longMpy, bytes, mtInteger);
            // The call saved an earlier index into the frame; the sum takes either form.
            index = index ? CombineOperands(ADDOPR, index, product) : product;
        }
        ++*count;
    }
    return index;
}

// Emits the run-time report of a failed check through the routine field `field`.
void CheckReport(Tmpl check, const Symbol* sym, int32_t field) {
    const int32_t at = Emit(check);
    Put32At(at + patch::kCheckInclude, inclFileNumber[inclFileNestedStackIndex]);
    Put32At(at + patch::kCheckLine, errorLinesCompiled);
    Put32At(at + patch::kCheckName, VariableCode(sym));
    Put32At(at + patch::kCheckSlot, field);
}

}  // namespace

RegP varToReg(SemRec* variable, bool boundsCheck, bool requireAll, int16_t* subscriptCount) {
    Symbol* sym = variable->child[0]->sym;
    if (sym->kind == symUser) errorStr(kErrUndeclared, nullptr, sym);
    if (sym->kind != symVariable) {
        std::string text = "Cannot use ";
        text += sym->kind < 8 ? kKindText[sym->kind] : kKindText[0];
        text += " as a variable name";
        errorStr(0, text.c_str(), sym);
    }
    if (!gAssignedFromStart && sym->storage == stFrame && sym->address < 0 && sym->dimCount == 0 && !sym->assigned)
        errorStr(kErrReadBeforeAssign, nullptr, sym);
    sym->used = 1;
    int32_t constOffset = 0;
    int16_t count = 0;
    RegP index = calcOffset(sym, variable->child[1], &constOffset, &count);
    if (subscriptCount) *subscriptCount = count;
    if (requireAll && count != sym->dimCount) errorStr(kVariableAccessErrSubscriptCount, nullptr, sym);

    if (count == 0) {
        if (sym->varClass == 10) {                      // a connector: its pointer field
            RegP a = getAReg(mtReal);
            regType field{};
            field.kind = rkMem;
            field.reg = kEDI;
            field.disp = sym->address;
            putSadr(&field, a, Emit(Tmpl::LoadAt) + patch::kModRM);
            a->disp = 0;
            return a;
        }
        if (sym->varClass == 9 || sym->varClass == 1) {  // an item whose text the run-time reads
            RegP t = getRealReg(mtString);
            pushAddr(t);
            Put32At(Emit(Tmpl::PushImmediate) + patch::kModRM, sym->itemNumber);
            callSysRoutine(slot::getDStr, 8, 0);
            return t;
        }
        if (IsStringType(sym->mathType) && sym->storage == stFrame && sym->address > 0) {
            RegP a = getAReg(sym->mathType);
            regType field{};
            field.kind = rkMem;
            field.reg = kEBP;
            field.disp = sym->address;
            putSadr(&field, a, Emit(Tmpl::LoadAt) + patch::kModRM);
            a->disp = 0;
            return a;
        }
        return getAREGSAVEVar(sym->mathType, sym->address, sym->storage);
    }

    const bool dynamic = sym->dynHandle != 0 && sym->storage == stBlockData;
    const bool parm = IsArrayParm(sym);
    if (boundsCheck) {
        // The whole offset in one register, compared unsigned with the array's size.
        if (index) {
            if (constOffset != 0) AddLImD(constOffset, index);
        } else {
            index = LImmedToD(constOffset);
        }
        constOffset = 0;
        index = convertToLongD(index);
        if (parm || dynamic) {
            regType bound{};
            bound.kind = rkMem;
            bound.reg = sym->storage;
            bound.disp = parm ? sym->address + 12 : sym->address + 4;
            putSadr(&bound, index, Emit(Tmpl::CompareAt) + patch::kModRM);
        } else {
            RegP bound = LImmedToD(sym->totalSize);
            index = convertToLongD(index);            // may move the bound into the frame
            putSadr(bound, index, Emit(bound->kind == rkDReg ? Tmpl::CompareRegisters : Tmpl::CompareAt) + patch::kModRM);
            releaseReg(&bound);
        }
        CheckReport(Tmpl::IndexCheck, sym, kDimErrorField);
    }
    RegP a = getAReg(sym->mathType);
    if (parm || dynamic) {
        regType field{};
        field.kind = rkMem;
        field.reg = sym->storage;
        field.disp = parm ? sym->address + 16 : sym->address;
        // The data address (the descriptor's last field, or the first word of a dynamic
        // array's table entry), null while the array has no storage.
        putSadr(&field, a, Emit(Tmpl::LoadAt) + patch::kModRM);
        SetRm(Emit(Tmpl::CompareWithZero) + patch::kModRM, a->reg);
        CheckReport(Tmpl::NilArrayCheck, sym, kNilArrayField);
        if (constOffset != 0) AddLImD(constOffset, a);
    } else {
        regType base{};
        base.kind = rkMem;
        base.reg = sym->storage;
        base.disp = sym->address + constOffset;
        putSadr(&base, a, Emit(Tmpl::LoadAddress) + patch::kModRM);
    }
    if (index) {
        // add a, index (from the frame when the address register took its register)
        if (index->kind == rkDReg) putSadr(index, a, Emit(Tmpl::AddRegisterToItself) + patch::kModRM);
        else putSadr(index, a, Emit(Tmpl::AddAt) + patch::kModRM);
        releaseReg(&index);
    }
    a->disp = 0;
    return a;
}

void assignStmt(SemRec* node) {
    SemRec* target = nullptr;
    RegP value = nullptr;
    int16_t op = node->kind;
    if (op == INCR || op == DECR) {
        target = node->child[0];
        value = LImmedToD(1);
    } else {
        target = node->child[0];
        value = EvalExpr(node->child[1]);
    }
    Symbol* sym = target->child[0]->sym;
    const bool textItem = sym->kind == symVariable && (sym->varClass == 9 || sym->varClass == 1);
    if (textItem && op == ASSIGNPLUS) value = CombineOperands(ADDOPR, varToReg(target, true, true, nullptr), value);
    if (textItem && (op == ASSIGNSTMT || op == ASSIGNPLUS)) {
        // An item without storage: the dialog takes the text itself.
        sym->used = 1;
        RegP text = convertType(mtString, value);
        if (text->kind != rkTemp) text = makeRealReg(text);
        pushAddr(text);
        Put32At(Emit(Tmpl::PushImmediate) + patch::kModRM, (int32_t{sym->varClass} << 10) | sym->itemNumber);
        releaseReg(&text);
        callSysRoutine(slot::mstaAction, 8, 0);
        return;
    }
    if (op == ASSIGNSTMT) {
        sym->assigned = 1;
        RegP dest = varToReg(target, true, true, nullptr);
        store(dest, value, sym);
        releaseReg(&dest);
        return;
    }
    RegP current = varToReg(target, true, true, nullptr);
    const int16_t kind = (op == ASSIGNPLUS || op == INCR) ? ADDOPR
                         : (op == ASSIGNMINUS || op == DECR) ? SUBOPR
                         : op == ASSIGNMULT ? MPYOPR : DIVOPR;
    RegP combined = CombineOperands(kind, current, value);
    sym->assigned = 1;
    RegP dest = varToReg(target, true, true, nullptr);
    store(dest, combined, sym);
    releaseReg(&dest);
}

}  // namespace vorl
