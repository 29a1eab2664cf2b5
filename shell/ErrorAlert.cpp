// shell/ErrorAlert.cpp
// Kept alone in its file: `error` is the one entry of this object.
#include "shell/ErrorAlert.h"

#include <algorithm>
#include <cstring>

#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "shell/ErrorState.h"
#include "shell/UserMessages.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

namespace {

// The first byte, hexadecimal 20, is the Pascal length: 32 characters follow. The literal is split
// after it because E is also a hexadecimal digit and would otherwise be read as part of the
// escape.
constexpr unsigned char kInternalProblem[] = "\x20" "Error failed.  Internal Problem.";
constexpr unsigned char kErrorAlertEmpty[1] = {0};

Boolean CompiledForDebugging(CBlock* block) {
    return block != nullptr && TheErrorAlertContext().CompiledForDebugging(block);
}

// Answers null whenever gInBlock is false, without asking the context, so the callers need only
// the one test.
CBlock* RunningBlock() { return gInBlock ? TheErrorAlertContext().RunningBlock() : nullptr; }

// An abandoned block decides before a running one, and then the debug-message flag plays no part.
// With neither block the answer is the plain alert 134, even if gErrorDebugMsg is set.
int16_t ChooseAlert() {
    if (gAbortedBlock != nullptr)
        return CompiledForDebugging(gAbortedBlock) ? kDebugBlockErrorAlert : kProgramErrorAlert;
    if (CBlock* block = RunningBlock()) {
        if (CompiledForDebugging(block))
            return gErrorDebugMsg ? kDebugBlockDebugMsgAlert : kDebugBlockErrorAlert;
        return gErrorDebugMsg ? kBlockDebugMsgAlert : kProgramErrorAlert;
    }
    return kProgramErrorAlert;
}

void Append(Str255 to, const unsigned char* from, size_t n) {
    // Copies only what the 255-character string still has room for: with 250 characters in `to`
    // and n of 10, five are copied and the length becomes 255.
    n = std::min<size_t>(n, 255u - to[0]);
    std::memcpy(to + 1 + to[0], from, n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

ErrorsToCaller* sErrorsToCaller = nullptr;
int sNumberedErrors = 0;

}  // namespace

// Links this keeper in front of the one that stood before, which the destructor puts back. Keepers
// must therefore end in the reverse order of their making, as local variables do.
ErrorsToCaller::ErrorsToCaller() : outer_(sErrorsToCaller) { sErrorsToCaller = this; }
ErrorsToCaller::~ErrorsToCaller() { sErrorsToCaller = outer_; }

int NumberedErrorsShown() { return sNumberedErrors; }

void error(int16_t number, ConstStr255Param text, Boolean speak) {
    if (gPrinting && gInBlock) return;
    InitCursor();
    if (text == nullptr) text = kErrorAlertEmpty;
    if (number == 0 && text[0] == 0) return;

    Str255 message;
    message[0] = 0;
    if (number != 0) {
        GetIndString(message, kErrorMessageList, number);
        // Leaves out the literal's closing zero: the length byte and its 32 characters make 33
        // bytes.
        if (message[0] == 0) std::memcpy(message, kInternalProblem, sizeof kInternalProblem - 1);
    }

    // Stands before the count and the speech, so a kept error neither raises sNumberedErrors nor
    // is spoken.
    if (sErrorsToCaller != nullptr) {
        std::string words(reinterpret_cast<const char*>(message + 1), message[0]);
        if (message[0] != 0 && text[0] != 0) words += ' ';
        words.append(reinterpret_cast<const char*>(text + 1), text[0]);
        sErrorsToCaller->Keep(words);
        return;
    }

    if (number != 0) ++sNumberedErrors;
    if (useSpeech && speak) {
        Str255 spoken;
        spoken[0] = 0;
        // Speech puts the extra text first and the message after it. Append cuts what passes 255
        // characters, so a long extra text shortens the message.
        Append(spoken, text + 1, text[0]);
        Append(spoken, reinterpret_cast<const unsigned char*>(" "), 1);
        Append(spoken, message + 1, message[0]);
        sayIt(spoken);
        return;
    }

    NotifyKorvanUser();
    // The alert must be chosen before the next line clears gErrorDebugMsg, since ChooseAlert reads
    // it; the cleared flag then keeps the next error from showing as a debug message.
    const int16_t alertID = ChooseAlert();
    gErrorDebugMsg = false;
    ParamText(message, text, kErrorAlertEmpty, kErrorAlertEmpty);
    PositionDialog('ALRT', alertID);
    gErrorOpenDebugger = NoteAlert(alertID, nullptr);

    const bool debugAlert = alertID == kDebugBlockErrorAlert || alertID == kDebugBlockDebugMsgAlert;
    if (debugAlert && gErrorOpenDebugger == kErrorItemOpenDebugger) {
        gErrorOpenDebugger = 0;
        TheErrorAlertContext().OpenLastDebuggerPoint();
    } else if (gErrorOpenDebugger == kErrorItemAbandon) {
        if (CBlock* block = RunningBlock()) {
            TheErrorAlertContext().StopDebugging();
            // Must be set before Failure, which leaves this function by raising the failure and
            // does not come back.
            gAbortedBlock = block;
            Failure(kSilentCancel, 1);
        }
    }
}
