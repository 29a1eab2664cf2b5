// devtools/compiler/ScopeRecords.h
#pragma once
// The variable-scope records of the debug information: 'STAT' for the block's static
// variables when the block-level declarations end, and one 'LOCL' per handler or function
// with its parameters, locals and the block-level names its code used.
#include "devtools/compiler/Symbol.h"

#include <cstdint>
#include <vector>

namespace vorl {

extern bool debuggingVorl;                 // compile with debugging
extern std::vector<uint8_t> debugData;     // the 'STAT' and 'LOCL' chunks collected so far

// The order of VarLoc records: names compared without regard to case or diacritical marks.
bool compareVarNames(const Symbol* a, const Symbol* b);

// Appends the 'STAT' record of the block's plain variables in the block's data.
void AppendStaticScope(const std::vector<Symbol*>& staticVars);
// Appends the 'LOCL' record of the body `owner` that began at `firstLine`: level-1
// variables and every block-level variable whose used mark is set (the marks are cleared).
void AppendLocalScope(const Symbol* owner, int32_t firstLine, int32_t lastLine, int32_t include);

}  // namespace vorl
