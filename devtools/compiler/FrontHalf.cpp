// devtools/compiler/FrontHalf.cpp
#include "devtools/compiler/FrontHalf.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"
#include "devtools/compiler/Parser.h"
#include "devtools/compiler/PredefinedSymbols.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Tokenizer.h"
#include "framework/core/Failure.h"

namespace vorl {

namespace {
constexpr int32_t kBlockCodeSize = 65536;   // a block's code buffer to start with
}

bool CompileFrontHalf(const unsigned char* text, int32_t size) {
    SetSourceText(text, size);
    bool accepted = false;
    TRY {
        NewCodeBuffer(kBlockCodeSize);
        beginJumpTable = endJumpTable = 0;   // no handler table: the driver builds it
        inittables();
        EnterPredefinedSymbols();
        parser();
        accepted = true;
    } CATCH {
        NO_PROPAGATE;   // the error has been shown
    } ENDTRY
    ClearInputLevels();
    return accepted;
}

}  // namespace vorl
