// devtools/compiler/CompileError.cpp
#include "devtools/compiler/CompileError.h"

#include "devtools/compiler/Symbol.h"
#include "devtools/compiler/Tokenizer.h"
#include "framework/core/Failure.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"

#include <cstring>
#include <string>

namespace vorl {

// Turns an error number or text into a CompileErrorReport, keeps it in gCompileError and leaves
// the compile through Failure. The position comes from the tokenizer's state for the current
// include level. In quiet mode the failure is raised before anything is shown; otherwise the place
// callback runs first, then the alert, then the same failure.
CompileErrorReport gCompileError;
int32_t gCompileErrorCount = 0;
bool gCompileErrorsQuiet = false;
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
    // With oldTextPos at 200 and errpos at 5 the caret offset is 204.
    r.offset = oldTextPos[r.level] + errpos - 1;
    r.line = errorLinesCompiled;
    // The line holding the offending token, counted in its own text.
    if (const unsigned char* text = inputText[r.level]; text != nullptr && r.offset >= 0 &&
                                                       r.offset <= inputTextSize[r.level]) {
        r.line = 1;
        for (int32_t i = 0; i < r.offset; ++i) r.line += text[i] == 13 ? 1 : 0;
    }
    r.includeNumber = inclFileNumber[r.level];
    gCompileError = r;
    ++gCompileErrorCount;
    if (gCompileErrorsQuiet) Failure(kSilentCancel, 1);
    if (gShowCompileErrorPlace) gShowCompileErrorPlace(r);

    Str255 name, message, kind, where;
    ToPascal(r.symbolName, name);
    ToPascal(r.message, message);
    kind[0] = where[0] = 0;
    if (r.kindText) GetIndString(kind, kCompileErrorList, r.kindText);
    // The line of the error, so that it can be found again once the alert is gone.
    Str255 lineText;
    GetIndString(lineText, kCompileErrorList, kErrorLineText);
    std::string said = FromPascal(lineText);
    // ParamText fills in only ^0 to ^3, so ^L has to be replaced by hand before the text is passed
    // on.
    if (const size_t at = said.find("^L"); at != std::string::npos) said.replace(at, 2, std::to_string(r.line));
    ToPascal(said, where);
    ParamText(name, message, kind, where);
    // The lines dialog stays behind the alert: it shows how far the compile read.
    if (gCompileProgress) gCompileProgress();
    NoteAlert(kCompileErrorAlert, nullptr);
    Failure(kSilentCancel, 1);
}

}  // namespace vorl
