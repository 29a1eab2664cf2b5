// devtools/compiler/Semantics.cpp
#include "devtools/compiler/Semantics.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Parser.h"
#include "devtools/compiler/ParserTables.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "blockcall/NoValue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vorl {

// Builds, folds and recycles the semantic records that pass between the parser and the semantic
// actions. At each reduction apply gathers the right side's values from lsemstk, lets typeCheck
// replace a constant expression by its value, and hands the result to the action installed for
// that kind. Records come from new_sem and return through disp_semp to a free list. inittables
// must run before each compile; it takes back all records, so no pointer to one may be kept across
// it.
int16_t pLevel = 0;
SemRec* globalTree = nullptr;
int32_t gSemCtr = 0;
ResetProc gCodeGenReset = nullptr;

namespace {

constexpr int16_t kSemanticsErrNoMemory = 40;
constexpr int16_t kErrDivideByZero = 71;
constexpr int16_t kErrRealOperands = 72;
constexpr int16_t kErrRemainderByZero = 73;

SemanticAction gActions[kSemKindCount];

// Records come from chunks that live across compiles: freed records are reused within a
// compile, and inittables takes back every record of the previous compile at once
// (string records are never freed, and an error may leave a tree half consumed).
constexpr size_t kChunkRecords = 4096;
std::vector<std::unique_ptr<SemRec[]>> gChunks;
size_t gChunkIndex = 0;       // the chunk records are taken from
size_t gChunkUsed = 0;        // records taken from it
SemRec* gFreeList = nullptr;

// The chunks stay allocated and are refilled from the start. Older record pointers become stale,
// which is why inittables also clears lsemstk and globalTree.
void ResetSemRecs() {
    gChunkIndex = 0;
    gChunkUsed = 0;
    gFreeList = nullptr;
    gSemCtr = 0;
}

// The zeroed guard lets disp_semp skip a record that is already free. The free list runs through
// child[0], so the record's value is lost here.
void FreeRecord(SemRec* r) {
    r->guard = 0;
    r->child[0] = gFreeList;
    gFreeList = r;
    --gSemCtr;
}

// Turns a node into a constant in place, so pointers to it stay valid. The value shares storage
// with child[0]: the caller must have saved the children first and must free them itself.
void MakeFixed(SemRec* node, int32_t value) {
    node->kind = FIXED;
    node->child[1] = node->child[2] = node->child[3] = node->child[4] = nullptr;
    node->fixed = value;
}

void MakeFloat(SemRec* node, double value) {
    node->kind = FLOAT;
    // Cleared before the value is stored, since with 4-byte pointers flt also covers child[1].
    node->child[1] = node->child[2] = node->child[3] = node->child[4] = nullptr;
    node->flt = value;
}

double AsReal(const SemRec* r) { return r->kind == FLOAT ? r->flt : static_cast<double>(r->fixed); }

// 32-bit results wrap as the machine's integer arithmetic does.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// Needs both children to be constants, which typeCheck tests before the call. Two integers stay in
// integer arithmetic, while one real operand makes both real: 7 / 2 gives 3, but 7 / 2.0 gives
// 3.5.
void FoldBinary(SemRec* node) {
    SemRec* a = node->child[0];
    SemRec* b = node->child[1];
    const int16_t op = node->kind;
    const bool ints = a->kind == FIXED && b->kind == FIXED;
    if (ints) {
        const int32_t x = a->fixed, y = b->fixed;
        int32_t r = 0;
        switch (op) {
        case OROP1: case OROP2: r = (x != 0 || y != 0); break;
        case ANDOP1: case ANDOP2: r = (x != 0 && y != 0); break;
        case LESSTHAN: r = x < y; break;
        case GREATERTHAN: r = x > y; break;
        case LESSEQUAL: r = x <= y; break;
        case GREATEREQUAL: r = x >= y; break;
        case EQUAL: r = x == y; break;
        case NOTEQUAL1: case NOTEQUAL2: r = x != y; break;
        // Operands are widened to 64 bits first, so 2147483647 + 1 wraps to -2147483648 without
        // signed overflow.
        case ADDOPR: r = Wrap(int64_t(x) + y); break;
        case SUBOPR: r = Wrap(int64_t(x) - y); break;
        case MPYOPR: r = Wrap(int64_t(x) * y); break;
        case DIVOPR: case DIV:
            if (y == 0) errorStr(kErrDivideByZero, nullptr, nullptr);
            // In 64 bits -2147483648 / -1 is representable and wraps back to -2147483648; in 32
            // bits it would overflow.
            r = Wrap(int64_t(x) / y);
            break;
        case MOD1: case MOD2:
            if (y == 0) errorStr(kErrRemainderByZero, nullptr, nullptr);
            r = Wrap(int64_t(x) % y);
            break;
        case EXPOPR: {
            // Works on the magnitude, rounds it and restores the sign for odd exponents: -2 to the
            // power 3 gives 8.5, truncated to 8, then -8. Results of 2147483648 or more become
            // INT32_MIN, because casting them would be undefined.
            double p = std::pow(std::fabs(static_cast<double>(x)), static_cast<double>(y)) + 0.5;
            double t = std::trunc(p);
            r = (t >= 2147483648.0) ? INT32_MIN : static_cast<int32_t>(t);
            if (x < 0 && (y & 1)) r = Wrap(-int64_t(r));
            break;
        }
        default: return;
        }
        // The operands' values were copied to x and y above, because freeing overwrites them.
        disp_semp(a);
        disp_semp(b);
        MakeFixed(node, r);
        return;
    }
    const double x = AsReal(a), y = AsReal(b);
    bool isInt = true;
    int32_t ri = 0;
    double rr = 0;
    switch (op) {
    case OROP1: case OROP2: ri = (x != 0.0 || y != 0.0); break;
    case ANDOP1: case ANDOP2: ri = (x != 0.0 && y != 0.0); break;
    case LESSTHAN: ri = x < y; break;
    case GREATERTHAN: ri = x > y; break;
    case LESSEQUAL: ri = x <= y; break;
    case GREATEREQUAL: ri = x >= y; break;
    case EQUAL: ri = x == y; break;
    case NOTEQUAL1: case NOTEQUAL2: ri = x != y; break;
    case ADDOPR: isInt = false; rr = x + y; break;
    case SUBOPR: isInt = false; rr = x - y; break;
    case MPYOPR: isInt = false; rr = x * y; break;
    case DIVOPR:
        if (y == 0.0) errorStr(kErrDivideByZero, nullptr, nullptr);
        isInt = false;
        rr = x / y;
        break;
    case DIV: case MOD1: case MOD2: errorStr(kErrRealOperands, nullptr, nullptr); return;
    case EXPOPR:
        isInt = false;
        rr = static_cast<double>(myPow(x, y));
        break;
    default: return;
    }
    disp_semp(a);
    disp_semp(b);
    if (isInt) MakeFixed(node, ri);
    else MakeFloat(node, rr);
}

}  // namespace

SemRec* new_sem(int16_t kind) {
    SemRec* r = gFreeList;
    if (r) {
        gFreeList = r->child[0];
    } else {
        // A full chunk leads to the next, which may be left from an earlier compile; allocation
        // happens only past the last one.
        if (gChunkIndex < gChunks.size() && gChunkUsed == kChunkRecords) {
            ++gChunkIndex;
            gChunkUsed = 0;
        }
        if (gChunkIndex == gChunks.size()) {
            SemRec* chunk = new (std::nothrow) SemRec[kChunkRecords];
            if (!chunk) errorStr(kSemanticsErrNoMemory, nullptr, nullptr);
            gChunks.emplace_back(chunk);
            gChunkUsed = 0;
        }
        r = &gChunks[gChunkIndex][gChunkUsed++];
    }
    std::memset(static_cast<void*>(r), 0, sizeof(SemRec));
    ++gSemCtr;
    r->guard = kSemGuard;
    r->kind = kind;
    if (kind == STRNG) r->str.offset = strtabx;
    return r;
}

void disp_semp(SemRec* r) {
    // A statement list is a chain as long as the list: walked with a stack of our own, not
    // the program's, which a few hundred thousand statements would overrun.
    std::vector<SemRec*> pending{r};
    while (!pending.empty()) {
        SemRec* n = pending.back();
        pending.pop_back();
        if (!n || n->guard != kSemGuard || n->kind == STRNG) continue;
        // Kinds below GENL_KIND keep a number or a symbol in the same storage, so only node kinds
        // have children to follow. They are pushed before FreeRecord overwrites child[0].
        if (n->kind >= GENL_KIND)
            for (SemRec* c : n->child) pending.push_back(c);
        FreeRecord(n);
    }
}

bool binop(int16_t kind) {
    switch (kind) {
    case ADDOPR: case ANDOP1: case ANDOP2: case DIV: case DIVOPR: case EQUAL: case EXPOPR:
    case GREATEREQUAL: case GREATERTHAN: case LESSEQUAL: case LESSTHAN: case MOD1: case MOD2:
    case MPYOPR: case NOTEQUAL1: case NOTEQUAL2: case OROP1: case OROP2: case SUBOPR:
        return true;
    default:
        return false;
    }
}

// The list holds a count, then each child's depth below stackx: {2, 2, 0} makes lsemstk[stackx -
// 2] the first child and lsemstk[stackx] the second. The count must not exceed the five child
// slots.
SemRec* make_node(int16_t kind, int16_t production) {
    SemRec* node = new_sem(kind);
    const int16_t* list = &psmpos[psmx[production]];
    for (int i = 0; i < list[0]; ++i) node->child[i] = lsemstk[stackx - list[1 + i]];
    return node;
}

// A GENL_KIND production builds a node only for two or more values: none gives null, and a single
// one is passed up unchanged.
SemRec* make_tree(int16_t production) {
    const int16_t kind = map[production];
    if (kind != GENL_KIND) return make_node(kind, production);
    const int16_t* list = &psmpos[psmx[production]];
    if (popno[production] == 0 || list[0] == 0) return nullptr;
    if (list[0] == 1) return lsemstk[stackx - list[1]];
    return make_node(kind, production);
}

void typeCheck(SemRec* node) {
    if (!node) return;
    switch (node->kind) {
    case TRUECONST: MakeFixed(node, 1); return;
    case FALSECONST: MakeFixed(node, 0); return;
    case NEG: {
        SemRec* c = node->child[0];
        if (!IsConstant(c)) return;
        if (c->kind == FIXED) MakeFixed(node, Wrap(-int64_t(c->fixed)));
        else MakeFloat(node, -c->flt);
        disp_semp(c);
        return;
    }
    case NOTOP1: case NOTOP2: {
        SemRec* c = node->child[0];
        if (!IsConstant(c)) return;
        bool zero = c->kind == FIXED ? c->fixed == 0 : c->flt == 0.0;
        disp_semp(c);
        MakeFixed(node, zero ? 1 : 0);
        return;
    }
    default:
        if (binop(node->kind) && IsConstant(node->child[0]) && IsConstant(node->child[1])) FoldBinary(node);
        return;
    }
}

SemRec* apply(int16_t production) {
    SemRec* v = make_tree(production);
    globalTree = v;
    typeCheck(v);
    // The action is chosen by the production, not by the record: a folded addition still reaches
    // the ADDOPR action, now as a FIXED record. An action may also receive null.
    if (SemanticAction action = gActions[map[production]]) v = action(v);
    return v;
}

void end_sem() {}

// A kind out of range is ignored, and a later call for the same kind replaces the earlier action.
void SetSemanticAction(int16_t kind, SemanticAction action) {
    if (kind >= 0 && kind < kSemKindCount) gActions[kind] = action;
}

void inittables() {
    lsemp = nullptr;
    ResetLookAhead();
    strtabx = 0;
    putstr("ERROR");
    // Unlike clearsym, this reports nothing, so undefined labels or functions left by a failed
    // compile raise no errors in the next one.
    freeAllSymbols();
    for (Symbol*& s : symtab) s = nullptr;
    for (SemRec*& r : lsemstk) r = nullptr;
    ResetSemRecs();
    pLevel = 0;
    globalTree = nullptr;
    gCompileErrorCount = 0;
    gCompileError = CompileErrorReport();
    ResetDeclarations();
    if (gCodeGenReset) gCodeGenReset();
    init_parser_tables();
    ResetTokenizer();
}

}  // namespace vorl
