// runtime/links/OutsideStatements.cpp
#include "runtime/links/OutsideStatements.h"

#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "shell/ErrorState.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "shell/ErrorWords.h"

namespace runtime {

volatile std::sig_atomic_t gOutsideStatementsRunning = 0;

bool RunOutsideStatements(const std::string& statements, std::string* why) {
    struct Running {
        std::sig_atomic_t saved = gOutsideStatementsRunning;
        Running() { gOutsideStatementsRunning = 1; }
        ~Running() { gOutsideStatementsRunning = saved; }
    } running;
    bool ran = false;
    TRY {
        ran = CodeExecuteCString(statements.c_str(), 0, why) == 0;
    } CATCH {
        // The user's stop ends the statements silently in the program; the caller is told.
        if (why != nullptr)
            *why = gLastError == kSilentCancel ? std::string("The statements were stopped before their end.")
                                               : "The statements failed: " + FailureInWords(gLastError, gLastMessage);
        ran = false;
        NO_PROPAGATE;
    } ENDTRY
    // The window that offered to stop long statements goes with them, as after a block's code.
    if (!gInBlock && TheBlockCallApplication().AbortDialogOpen()) TheBlockCallApplication().DisposeAbortDialog();
    return ran;
}

}  // namespace runtime
