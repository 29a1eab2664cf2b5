// devtools/compiler/PredefinedSymbols.h
#pragma once
// The names Vorl code may use without declaring them: the named constants and the
// predefined globals of the globals record, entered into the symbol table before each
// compile reads its first line.
#include <cstdint>

namespace vorl {

// One named constant: INTEGER unless `real`.
struct NamedConstant {
    const char* name;
    bool real;
    int32_t value;
};

// The named constants of the name table, groups 1 and 3 (BLANK and PI are the reals;
// BLANK's value is NoValue, PI's is pi).
extern const NamedConstant kNamedConstants[];
extern const int kNamedConstantCount;

// Enters the named constants, one constant per system message (its name and "MSG",
// valued by its number), the system functions of the prototype table and the predefined
// globals (storage class 6, each at its
// offset in the globals record).
void EnterPredefinedSymbols();

// The CONSTANT declaration's action: the name becomes a constant of the literal's type.
struct SemRec;
SemRec* constant(SemRec* node);

}  // namespace vorl
