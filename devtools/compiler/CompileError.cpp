// devtools/compiler/CompileError.cpp
#include "devtools/compiler/CompileError.h"

#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"

namespace vorl {

CompileErrorReport gCompileError;
int32_t gCompileErrorCount = 0;

void errorStr(int16_t error, const char* text, const Symbol* sym) {
    if (error == 0 && !text) return;
    CompileErrorReport r;
    r.number = error;
    if (text) r.message = text;
    if (sym) {
        r.symbolName = sym->name;
        bool function = sym->kind == symFunction;
        if (sym->storage == stGlobals) r.kindText = function ? kKindSystemFunction : kKindPredefinedGlobal;
        else r.kindText = function ? kKindFunction : kKindName;
    }
    r.level = inclFileNestedStackIndex;
    r.offset = oldTextPos[r.level] + errpos - 1;
    r.line = errorLinesCompiled;
    r.includeNumber = inclFileNumber[r.level];
    gCompileError = r;
    ++gCompileErrorCount;
    RaiseCompileFailure();
}

void RaiseCompileFailure() { throw CompileAborted{}; }

}  // namespace vorl
