// devtools/compiler/FrontHalf.cpp
#include "devtools/compiler/FrontHalf.h"

#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Parser.h"
#include "devtools/compiler/Semantics.h"
#include "devtools/compiler/Tokenizer.h"

namespace vorl {

bool CompileFrontHalf(const unsigned char* text, int32_t size) {
    SetSourceText(text, size);
    bool accepted = false;
    try {
        inittables();
        parser();
        accepted = true;
    } catch (const CompileAborted&) {
        accepted = false;
    }
    ClearInputLevels();
    return accepted;
}

}  // namespace vorl
