// devtools/compiler/Declarations.cpp
#include "blockcall/EmitTemplates.h"
#include "devtools/compiler/Declarations.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/PredefinedSymbols.h"
#include "devtools/compiler/ScopeRecords.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Tokenizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace vorl {

// Gives declared variables, parameters, functions and handlers their types, strides and addresses,
// and opens and closes the code of handlers. ResetDeclarations clears the shared state and
// registers the semantic actions. Variables at level 0 collect block-data offsets until the first
// handler or function body, when RelinkStaticVarsNow moves them past the handle table. Inside a
// body frameAddr counts down instead. messDecl emits the entry and messEnd patches the frame size
// into it, so prologueOffset and frameAddr must survive from one to the other.
uint8_t globType = 0;
int16_t numDims = 0;
int32_t staticAddr = 0, staticAddr8 = 0, staticAddr10 = 0;
// Positive while parameters are being declared, zero or below for locals and temporaries;
// DeclareOne tells the two apart by this sign alone.
int32_t frameAddr = 0;
int16_t handleNum = 0;
std::vector<Symbol*> relinkStaticVars;
int32_t numMstt = 0;
bool stillDeclVars = true;
int32_t funcFirstLine = 0;
Symbol* funcID = nullptr;
Symbol* mainSymp = nullptr;
bool userFunction = false;
bool hasReturned = false;
bool createUsed = false;
int32_t createOffset = 0;
int32_t dataStat = 0;
bool scriptConMsg = false;
bool gHasDragCloneToBlockMsg = false;
bool generateStackCheck = false;
int32_t beginJumpTable = 0, endJumpTable = 0;
int32_t prologueOffset = 0;
BodyHooks gBodyHooks;

namespace {

constexpr int16_t kDeclarationsErrNoMemory = 40;
constexpr int16_t kErrTooManyParms = 65;
constexpr int16_t kErrParmPassing = 66;
constexpr int16_t kErrRedeclaredFunction = 67;
constexpr int16_t kErrNotAMessage = 68;
constexpr int16_t kErrNoReturn = 69;
constexpr int16_t kErrUnknownHandler = 70;
constexpr int16_t kErrDimNotConstant = 74;
constexpr int16_t kErrDimNegative = 75;
constexpr int16_t kErrDimEmpty = 76;
constexpr int16_t kErrTooManyDims = 77;
constexpr int16_t kErrRedeclared = 78;
constexpr int16_t kErrTooMuchData = 79;
constexpr int16_t kErrTooManyArrays = 80;
constexpr int16_t kErrLocalDynamic = 81;
constexpr int16_t kErrLateDynamic = 97;
constexpr int32_t kHandleTableBase = 12;   // the block data's handle table
constexpr int kCheckedFrameSizeAt = 15;
constexpr int kFrameSizeAt = 1;
constexpr int32_t kEntryHookMark = 3 << 28;

void Put32(Ptr at, int32_t v) {
    // Shifting puts the low byte first whatever the host's byte order or the alignment of `at`:
    // 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}
void Put16(Ptr at, int16_t v) {
    at[0] = static_cast<char>(v & 0xFF);
    at[1] = static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
}

// Texts of the symbol kinds, used in messages.
constexpr const char* kKindText[] = {"symerr", "user", "compiler reserved word", "variable",
                                     "function", "constant", "label", "system message name"};

void AlreadyDefined(const Symbol* sym) {
    std::string text = "This identifier is already defined as a ";
    text += sym->kind < 8 ? kKindText[sym->kind] : kKindText[0];
    errorStr(0, text.c_str(), sym);
}

// Strides from sizes, last dimension first; returns the total size, or -1 when a stride
// or the total does not fit 32 bits.
int64_t MakeStrides(int32_t* dims, int16_t count, int32_t elementSize) {
    // The sizes in `dims` are replaced by byte strides. Sizes {3, 4} with 4-byte elements become
    // {16, 4}, and the total returned is 48.
    int64_t stride = elementSize;
    bool fits = true;
    for (int k = count - 1; k >= 0; --k) {
        const int64_t size = dims[k];
        if (stride > INT32_MAX) fits = false;
        dims[k] = static_cast<int32_t>(std::min<int64_t>(stride, INT32_MAX));
        // The division tests for a product above 2^40 without computing it, so 64 bits can't
        // overflow. The cap still lies above INT32_MAX, so a capped stride ends in -1 even when
        // the first size is 0.
        stride = (size != 0 && stride > (int64_t{1} << 40) / size) ? (int64_t{1} << 40) : stride * size;
    }
    return fits && stride <= INT32_MAX ? stride : -1;
}

void DeclareOne(SemRec* var) {
    SemRec* ident = var->child[0];
    Symbol* sym = ident->sym;
    if (sym->kind == symVariable) {
        // A variable of an outer level is hidden by a new symbol at this level. The node is
        // pointed at the new symbol, because OneParm reads it back from there.
        if (sym->level < pLevel) {
            sym = forcesym(sym->name, symVariable, pLevel);
            ident->sym = sym;
        } else {
            errorStr(kErrRedeclared, nullptr, sym);
        }
    } else if (sym->kind != symUser) {
        AlreadyDefined(sym);
    }
    sym->kind = symVariable;
    sym->mathType = globType;
    sym->level = pLevel;
    sym->varClass = 0;
    numDims = getDeclDims(sym, var->child[1]);
    sym->dimCount = static_cast<uint8_t>(numDims);
    // Has to be read before MakeStrides, which overwrites the sizes with strides. A first size of
    // 0 marks a dynamic array, whose elements take no room in the block data.
    const bool dynamic = numDims > 0 && sym->dims[0] == 0;
    const int64_t total = MakeStrides(sym->dims, numDims, TypeSize(globType));
    if (total < 0) errorStr(kErrTooMuchData, nullptr, sym);
    int32_t size = static_cast<int32_t>(total);
    // The same data with reals counted as 10 bytes: four reals take 32 bytes in `size` and 40
    // here. The 32767 limit below is checked against this larger count.
    int32_t size10 = globType == mtReal ? static_cast<int32_t>(total / 8 * 10) : size;
    if (dynamic) size = size10 = 0;
    sym->totalSize = size;

    if (pLevel == 0) {
        sym->storage = stBlockData;
        sym->address = staticAddr;
        if (int64_t{staticAddr10} + size10 > 32767) errorStr(kErrTooMuchData, nullptr, sym);
        staticAddr += size;
        staticAddr8 += size;
        staticAddr10 += size10;
        if (dynamic) {
            if (!stillDeclVars) errorStr(kErrLateDynamic, nullptr, sym);
            // The number is kept in a byte where 0 means "not dynamic", so it runs from 1 to 254.
            if (++handleNum > 254) errorStr(kErrTooManyArrays, nullptr, sym);
            sym->dynHandle = static_cast<uint8_t>(handleNum);
            // Each table entry takes 8 bytes, so the first dynamic array gets address 20. This
            // address is already final, and RelinkStaticVarsNow leaves it alone.
            sym->address = kHandleTableBase + 8 * handleNum;
        }
        relinkStaticVars.push_back(sym);
        // Counts from 1, since VariableCode takes a staticSeq above 0 as the variable's
        // identification and otherwise falls back on the name.
        sym->staticSeq = ++numMstt;
    } else {
        sym->storage = stFrame;
        const bool parameter = frameAddr > 0;
        if (dynamic && !parameter) errorStr(kErrLocalDynamic, nullptr, sym);
        // A parameter takes the room of what is passed, not of its contents, so an array costs the
        // same whatever its total size.
        if (parameter) size = ParmFrameSize(3, globType, sym->dimCount);
        // messEnd stores the frame size in 16 bits, which limits how far frameAddr may fall. A
        // first 4-byte local moves it from 0 to -4 and gets -4 as its address.
        if (int64_t{frameAddr} - size < -32767) errorStr(kErrTooMuchData, nullptr, sym);
        frameAddr -= size;
        sym->address = frameAddr;
    }
}

const SemRec* TypeOf(const SemRec* decl) { return decl->child[0]; }
SemRec* VariableOf(const SemRec* decl) { return decl->child[1]; }

void OneParm(Symbol* fsym, SemRec* decl, int checkMode) {
    int32_t index = fsym->parmCount++;
    if (index > 255) errorStr(kErrTooManyParms, nullptr, fsym);
    ParmDesc d{};
    d.mathType = transMathType(TypeOf(decl));
    // fwdEnd passes checkMode 0, so a function it enters can't have an untyped, by-reference or
    // function-pointer parameter.
    if (checkMode == 0 && (d.mathType == mtNone || decl->kind == FUNCPTR || decl->kind == CALLREF))
        errorStr(kErrParmPassing, nullptr, fsym);
    d.kind = 3;
    d.byRef = 0;
    SemRec* var = VariableOf(decl);
    // At level 0 there is no frame to place the parameter in, so a scratch symbol only serves to
    // work out the strides. Inside a body DeclareOne also gives the parameter its address.
    if (pLevel == 0) {
        Symbol scratch{};
        d.dimCount = static_cast<uint8_t>(getDeclDims(&scratch, var->child[1]));
        if (MakeStrides(scratch.dims, d.dimCount, TypeSize(d.mathType)) < 0)
            errorStr(kErrTooMuchData, nullptr, fsym);
        for (int k = 0; k < kMaxDims; ++k) d.strides[k] = scratch.dims[k];
    } else {
        uint8_t saved = globType;
        // DeclareOne takes the type from globType, so the parameter's type is lent to it and the
        // previous one put back.
        globType = d.mathType;
        DeclareOne(var);
        globType = saved;
        // Read only after DeclareOne, which may have put a new symbol into the node.
        Symbol* p = var->child[0]->sym;
        d.dimCount = p->dimCount;
        for (int k = 0; k < kMaxDims; ++k) d.strides[k] = p->dims[k];
    }
    // Appended: the last parameter comes first, the order in which arguments are pushed.
    fsym->parms->push_back(d);
}

SemRec* VarDeclAction(SemRec* node) { return varDecl(node); }
SemRec* FwdEndAction(SemRec* node) { return fwdEnd(node, true); }
SemRec* MessDeclAction(SemRec* node) {
    // The first handler or function body closes the block's variable declarations: addresses must
    // be final before code that uses them is emitted.
    if (stillDeclVars) RelinkStaticVarsNow();
    return messDecl(node);
}
SemRec* MessEndAction(SemRec* node) { return messEnd(node); }
SemRec* RealFuncAction(SemRec* node) {
    if (stillDeclVars) RelinkStaticVarsNow();
    return gBodyHooks.realFunc ? gBodyHooks.realFunc(node) : node;
}
// A function body is closed like a handler's once its entry has opened it.
SemRec* FuncEndAction(SemRec* node) { return funcID ? messEnd(node) : node; }

}  // namespace

int32_t TypeSize(uint8_t mathType) {
    static constexpr int32_t kSizes[] = {0, 1, 2, 4, 4, 8, 8, 256, 16, 32};
    return mathType < 10 ? kSizes[mathType] : 0;
}

int32_t ParmFrameSize(uint8_t kind, uint8_t mathType, uint8_t dimCount) {
    if (kind == 4) return 8;
    // An array is passed as a 20-byte descriptor; varToReg reads its size at offset 12 and its
    // data address at offset 16. Strings are passed as a 4-byte address.
    if (dimCount > 0) return 20;
    if (mathType >= mtString && mathType <= mtStr31) return 4;
    return TypeSize(mathType);
}

uint8_t transMathType(const SemRec* typeNode) {
    if (!typeNode) return mtNone;
    switch (typeNode->kind) {
    case REAL: return mtReal;
    case INTEGER: return mtInteger;
    case STRING: return mtString;
    case STRING15: return mtStr15;
    case STRING31: return mtStr31;
    default: return mtNone;
    }
}

SemRec* varDecl(SemRec* node) {
    // Must be set before declareVars, because DeclareOne reads the type from globType and not from
    // the tree.
    globType = transMathType(node->child[0]);
    declareVars(node->child[1]);
    disp_semp(node);
    return nullptr;
}

void declareVars(SemRec* list) {
    if (!list) return;
    if (list->kind == VARLIST) {
        // Left before right keeps source order, and with it the order of addresses and of
        // staticSeq.
        declareVars(list->child[0]);
        declareVars(list->child[1]);
    } else if (list->kind == VARIABLE) {
        DeclareOne(list);
    }
}

int16_t getDeclDims(Symbol* sym, const SemRec* dimList) {
    int16_t count = 0;
    // The list is left-recursive: collect the dimensions, then walk them left to right.
    const SemRec* dims[kMaxDims + 1];
    int n = 0;
    for (const SemRec* d = dimList; d; d = (d->kind == DIMLIST) ? d->child[0] : nullptr) {
        const SemRec* dim = d->kind == DIMLIST ? d->child[1] : d;
        // One dimension more than kMaxDims is collected, so that the loop below meets the excess
        // and reports it; longer lists stop here before they overrun the array.
        if (n > kMaxDims) break;
        dims[n++] = dim;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (count == kMaxDims) errorStr(kErrTooManyDims, nullptr, sym);
        const SemRec* dim = dims[i];
        int32_t size = 0;
        if (dim->kind == DIM) {
            const SemRec* e = dim->child[0];
            if (e && e->kind == FIXED) size = e->fixed;
            else if (e && e->kind == FLOAT) {
                // Nearest integer; a size past 32 bits (or not a number) is too large.
                const double r = std::round(e->flt);
                // The negated comparison also catches a value that is not a number, which becomes
                // INT32_MAX. 2.6 gives 3, and a value below the range gives -1 and so ends in the
                // negative-size error.
                size = !(r < 2147483647.0) ? INT32_MAX : r < -2147483647.0 ? -1 : static_cast<int32_t>(r);
            }
            else errorStr(kErrDimNotConstant, nullptr, sym);
        }
        if (size < 0) {
            errorStr(kErrDimNegative, nullptr, sym);
            size = 0;
        }
        // Only the first dimension may be 0 or left empty, as that is the mark of a dynamic array.
        if (size == 0 && count > 0) errorStr(kErrDimEmpty, nullptr, sym);
        sym->dims[count++] = size;
    }
    return count;
}

SemRec* fwdEnd(SemRec* node, bool dispose) {
    // FWDEND and FUNCEXT hold FuncParms as their first child; REALFUNC hands it directly.
    SemRec* parms = (node->kind == FWDEND || node->kind == FUNCEXT || node->kind == REALFUNC)
                        ? node->child[0] : node;
    Symbol* fsym = parms->child[1]->sym;
    // The first sight of a name enters the function. A known name is an error only for FWDEND;
    // with FUNCEXT or REALFUNC the existing entry stays as it is.
    if (fsym->kind == symUser) {
        fsym->kind = symFunction;
        fsym->level = 0;
        fsym->mathType = transMathType(parms->child[0]);
        fsym->returnsString = fsym->mathType > mtReal;
        fsym->storage = stSourceFunction;
        fsym->bodyOffset = 0;
        fsym->parmCount = 0;
        fsym->parms = new (std::nothrow) std::vector<ParmDesc>();
        if (!fsym->parms) errorStr(kDeclarationsErrNoMemory, nullptr, fsym);
        makeParmList(fsym, parms->child[2], 0);
        // A function returning a string, with one 4-byte parameter and one array, gets 8 + 4 + 4 +
        // 20 = 36.
        int32_t size = 8 + (fsym->returnsString ? 4 : 0);
        for (const ParmDesc& d : *fsym->parms) size += ParmFrameSize(d.kind, d.mathType, d.dimCount);
        fsym->argSize = size;
    } else if (node->kind == FWDEND) {
        errorStr(fsym->kind == symFunction ? kErrRedeclaredFunction : kErrNotAMessage, nullptr, fsym);
    }
    if (dispose) {
        clearsym(1);
        disp_semp(node);
        return nullptr;
    }
    return node;
}

void makeParmList(Symbol* fsym, const SemRec* list, int checkMode) {
    if (!list) return;
    if (list->kind == SPECLIST) {
        // The right child holds the later parameter and is handled before the rest of the list.
        // Inside a body, where frameAddr falls with each one, the last parameter therefore gets
        // the highest address.
        if (list->child[1]) OneParm(fsym, list->child[1], checkMode);
        makeParmList(fsym, list->child[0], checkMode);
    } else if (list->kind == CALLVAL || list->kind == CALLREF || list->kind == FUNCPTR) {
        OneParm(fsym, const_cast<SemRec*>(list), checkMode);
    }
}

SemRec* messDecl(SemRec* node) {
    funcFirstLine = errorLinesCompiled;
    if (gBodyHooks.resetRegisters) gBodyHooks.resetRegisters();
    Symbol* sym = node->child[0]->sym;
    const bool message = (sym->kind == symMessage || (sym->kind == symVariable && sym->varClass != 0)) &&
                         sym->handlerOffset != 0;
    if (sym->kind == symUser) errorStr(kErrUnknownHandler, nullptr, sym);
    if (!message) errorStr(kErrNotAMessage, nullptr, sym);
    if (sym->handlerOffset == createOffset) {
        if (createUsed) errorStr(kErrNotAMessage, nullptr, sym);
        createUsed = true;
    }
    // The handler-table entry now holds the handler's offset from the table start, and
    // belongs to this handler: a second one fails.
    const int32_t entry = sym->handlerOffset;
    // The 4-byte entry must lie wholly inside the table. With the table at 100 and the next code
    // at 340, it receives 240.
    if (entry >= beginJumpTable && entry + 4 <= endJumpTable && gMcod)
        Put32(codeStart + entry, codeAddrOffset - beginJumpTable);
    sym->handlerOffset = 0;
    if (sym->varClass == 10) scriptConMsg = true;
    if (std::strcmp(sym->name, "DRAGCLONETOBLOCK") == 0) gHasDragCloneToBlockMsg = true;
    pLevel = 1;
    userFunction = false;
    hasReturned = true;
    frameAddr = 0;
    funcID = sym;
    if (gMcod) {
        // Kept as an offset and taken before the entry is emitted, since the buffer may move
        // before messEnd comes back to patch the frame size.
        prologueOffset = codeAddrOffset;
        Ptr at = nullptr;
        if (generateStackCheck) {
            emitCode(Number(Tmpl::EnterChecked), &at);
            Put32(at + patch::kStackLimitDisp, kStackLimitOffset);
            Put32(at + patch::kStackOverflowSlot, kStackOverOffset);
        } else {
            emitCode(Number(Tmpl::Enter), &at);
        }
    }
    if (gBodyHooks.emitDebuggerCode) {
        gBodyHooks.emitDebuggerCode(kEntryHookMark);
        gBodyHooks.emitDebuggerCode(0);
    }
    disp_semp(node);
    return nullptr;
}

SemRec* messEnd(SemRec* node) {
    if (userFunction && !hasReturned) errorStr(kErrNoReturn, nullptr, funcID);
    if (gMcod) {
        emitCode(Number(Tmpl::EndHandler), nullptr);
        // Locals and temporaries lower frameAddr throughout the body, so the size is known only
        // now: -24 is stored as 24. The field's place depends on which entry template messDecl
        // chose, so generateStackCheck must not change in between.
        Put16(codeStart + prologueOffset + (generateStackCheck ? kCheckedFrameSizeAt : kFrameSizeAt),
              static_cast<int16_t>(-frameAddr));
    }
    // Recorded before clearsym(1) and before funcID is dropped, as the scope record is made from
    // them.
    if (debuggingVorl)
        AppendLocalScope(funcID, funcFirstLine, errorLinesCompiled, inclFileNumber[inclFileNestedStackIndex]);
    clearsym(1);
    pLevel = 0;
    funcID = nullptr;
    userFunction = false;
    disp_semp(node);
    return nullptr;
}

void RelinkStaticVarsNow() {
    // Room for entries 0 to handleNum: two dynamic arrays make 12 + 8 * 3 = 36 bytes. The second
    // one's entry lies at 28, and a variable that was at 0 moves to 36, right behind it.
    const int32_t table = kHandleTableBase + 8 * (handleNum + 1);
    staticAddr += table;
    staticAddr8 += table;
    staticAddr10 += table;
    dataStat += table;
    for (Symbol* s : relinkStaticVars)
        if (s->dynHandle == 0 && s->storage == stBlockData) s->address += table;
    if (debuggingVorl) AppendStaticScope(relinkStaticVars);
    // Keeps the shift from being applied twice, and makes DeclareOne refuse further dynamic
    // arrays, for which the table now has no room.
    stillDeclVars = false;
}

// createOffset, the jump table bounds, generateStackCheck and gBodyHooks are not touched here, so
// values set before this call stay in force.
void ResetDeclarations() {
    globType = 0;
    numDims = 0;
    staticAddr = staticAddr8 = staticAddr10 = 0;
    frameAddr = 0;
    handleNum = 0;
    relinkStaticVars.clear();
    numMstt = 0;
    stillDeclVars = true;
    funcFirstLine = 0;
    funcID = nullptr;
    mainSymp = nullptr;
    userFunction = false;
    hasReturned = false;
    createUsed = false;
    dataStat = 0;
    prologueOffset = 0;
    debugData.clear();
    scriptConMsg = false;
    gHasDragCloneToBlockMsg = false;
    SetSemanticAction(VARDECL, VarDeclAction);
    SetSemanticAction(FWDEND, FwdEndAction);
    SetSemanticAction(FUNCEXT, FwdEndAction);
    SetSemanticAction(MESSDECL, MessDeclAction);
    SetSemanticAction(MESSEND, MessEndAction);
    SetSemanticAction(CONST, constant);
    SetSemanticAction(REALFUNC, RealFuncAction);
    SetSemanticAction(FUNCEND, FuncEndAction);
}

}  // namespace vorl
