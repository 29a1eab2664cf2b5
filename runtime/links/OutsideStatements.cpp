// runtime/links/OutsideStatements.cpp
#include "runtime/links/OutsideStatements.h"

#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/RunStop.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "runtime/compilerslots/CompileAtRunTime.h"
#include "shell/ErrorWords.h"

namespace runtime {

volatile std::sig_atomic_t gOutsideStatementsRunning = 0;

bool RunOutsideStatements(const std::string& statements, std::string* why) {
    struct Running {
        std::sig_atomic_t saved = gOutsideStatementsRunning;
        // Statements that arrive while block code waits for events (a run polling) are no
        // part of that block's code: their errors name no block and stop no run.
        Boolean inBlock = gInBlock;
        Running() {
            gOutsideStatementsRunning = 1;
            gInBlock = false;
        }
        ~Running() {
            gOutsideStatementsRunning = saved;
            gInBlock = inBlock;
        }
    } running;
    // Their errors go back to the caller; the user's screen is not used for them.
    ErrorsToCaller errors;
    const int runsBefore = RunsBegun();
    std::string said;
    bool ran = false;
    TRY {
        ran = CodeExecuteCString(statements.c_str(), 0, &said) == 0;
    } CATCH {
        // The user's stop ends the statements silently in the program; the caller is told.
        said = gLastError == kSilentCancel && errors.First().empty()
                   ? std::string("The statements were stopped before their end.")
                   : "The statements failed: " +
                         (errors.First().empty() ? FailureInWords(gLastError, gLastMessage) : errors.First());
        ran = false;
        NO_PROPAGATE;
    } ENDTRY
    if (ran && !errors.First().empty()) {
        // An error that did not end the statements (a run they started failed) still
        // means they did not do what was asked.
        said = "The statements failed: " + errors.First();
        ran = false;
    }
    if (ran && RunsBegun() != runsBefore && !RunStoppedBy().empty()) {
        said = "The run was stopped: " + RunStoppedBy();
        ran = false;
    }
    if (why != nullptr) *why = said;
    // The window that offered to stop long statements goes with them, as after a block's code.
    if (!running.inBlock && TheBlockCallApplication().AbortDialogOpen()) TheBlockCallApplication().DisposeAbortDialog();
    return ran;
}

}  // namespace runtime
