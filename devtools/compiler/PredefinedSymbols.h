// devtools/compiler/PredefinedSymbols.h
#pragma once
// The names Vorl code may use without declaring them: the named constants and the
// predefined globals of the globals record, entered into the symbol table before each
// compile reads its first line.
#include <cstdint>
#include <string>
#include <vector>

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

// The name table `myTokens`, 147 names: constants 0 to 11, the reserved words 12 to 50,
// constants 51 to 62 and the message constants 63 to 146. Dialog items and connectors may
// not take these names.
const std::vector<std::string>& myTokens();

// Enters the named constants, one constant per system message (its name and "MSG",
// valued by its number), the system functions of the prototype table and the predefined
// globals (storage class 6, each at its
// offset in the globals record).
void EnterPredefinedSymbols();

// The CONSTANT declaration's action: the name becomes a constant of the literal's type.
struct SemRec;
SemRec* constant(SemRec* node);

}  // namespace vorl
