// devtools/compiler/SemRec.h
#pragma once
// The semantic record: a token's value (identifier, integer, real, string) or a node of
// the small tree that a reduction builds for its semantic action.
#include <cstdint>

namespace vorl {

struct Symbol;

// Record kinds; from 5 on they are node kinds, numbered as the semantic action codes.
enum SemKind : int16_t {
    OTHER, IDENT, FIXED, FLOAT, STRNG, GENL_KIND, CHILD_KIND, LR_KIND, NUM_KIND, ABORT,
    ADDOPR, ANDOP1, ANDOP2, ASSIGN, ASSIGNDIV, ASSIGNMINUS, ASSIGNMULT, ASSIGNPLUS, ASSIGNSTMT,
    BOOLEAN, BREAK, CALLREF, CALLVAL, CASE, COLON, CONST, CONTINUE, DECR, DEFAULT, DIM,
    DIMEMPTY, DIMLIST, DIV, DIVOPR, DO, DOWHILE, ELSE, EQUAL, EXPOPR, FALSECONST, FB, FC,
    FORASSIGN, FORBAS, FORC, FUNCCALL, FUNCEND, FUNCEXT, FUNCPTR, FWDEND, GOALEND, GOTO,
    GREATEREQUAL, GREATERTHAN, IFTHEN, IFTHENELSE, INCR, INTEGER, LABEL, LESSEQUAL, LESSTHAN,
    MESSDECL, MESSEND, MOD1, MOD2, MPYOPR, NEG, NOTEQUAL1, NOTEQUAL2, NOTOP1, NOTOP2, OROP1,
    OROP2, PARM, PARMLIST, PARMREF, PROCEDURE, REAL, REALFUNC, RETURN, SEXPR, SPECLIST, STEP,
    STRING, STRING15, STRING31, SUBOPR, SUBSCRIPTS, SWITCH, SWSTART, THEN, TRUECONST, VARDECL,
    VARIABLE, VARLIST, WHILE, WHILE1, WHILE2,
    kSemKindCount
};
static_assert(kSemKindCount == 98);

constexpr int32_t kSemGuard = 999999999;   // guard word of a live record

struct SemRec {
    int32_t guard;          // kSemGuard while alive
    int16_t kind;
    int32_t codePos;        // for an emitted string load: its 32-bit field in the code
    // The five value slots, read by kind (pointer-sized in memory).
    union {
        SemRec* child[5];   // node kinds: children in right-side order
        Symbol* sym;        // IDENT
        int32_t fixed;      // FIXED
        double flt;         // FLOAT
        struct {
            int32_t offset; // STRNG: the string's offset in the string table
            SemRec* link;   // STRNG: the list of emitted strings
        } str;
    };
};

inline bool IsConstant(const SemRec* r) { return r && (r->kind == FIXED || r->kind == FLOAT); }

}  // namespace vorl
