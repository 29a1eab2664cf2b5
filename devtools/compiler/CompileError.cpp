// devtools/compiler/CompileError.cpp
#include "devtools/compiler/CompileError.h"

#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "framework/core/Failure.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

#include <cstring>

namespace vorl {

CompileErrorReport gCompileError;
int32_t gCompileErrorCount = 0;
CompileErrorPlaceProc gShowCompileErrorPlace = nullptr;

namespace {


}  // namespace

void errorStr(int16_t error, const char* text, const Symbol* sym) {
    if (error == 0 && !text) return;
    CompileErrorReport r;
    r.number = error;
    if (text) {
        r.message = text;
    } else {
        Str255 listed;
        GetIndString(listed, kCompileErrorList, error);
        r.message = FromPascal(listed);
    }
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
    if (gShowCompileErrorPlace) gShowCompileErrorPlace(r);

    Str255 name, message, kind, empty;
    ToPascal(r.symbolName, name);
    ToPascal(r.message, message);
    kind[0] = empty[0] = 0;
    if (r.kindText) GetIndString(kind, kCompileErrorList, r.kindText);
    ParamText(name, message, kind, empty);
    NoteAlert(kCompileErrorAlert, nullptr);
    Failure(kSilentCancel, 1);
}

}  // namespace vorl
