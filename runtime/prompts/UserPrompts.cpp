// runtime/prompts/UserPrompts.cpp
#include "runtime/prompts/UserPrompts.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/core/ToolboxUtils.h"
#include "framework/views/CView.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "runtime/messages/BlockNumbers.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "shell/UserMessages.h"
#include "shell/WindowUpdates.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/PascalStrings.h"


namespace {

// An empty Pascal string, just a length byte of 0. It stands in for null messages and fills the
// unused ParamText slots.
constexpr unsigned char kEmpty[1] = {0};
constexpr int16_t kDebugMsgTimeDigits = 15;

bool PrintingInBlock() { return gPrinting && gInBlock; }

// Around a message shown to the user: the active worksheet is marked for redrawing and
// the windows waiting for an update are drawn (DialogDeactivate).
void RedrawAroundMessage() {
    // Without an active worksheet or its pane there is nothing to mark, but waiting windows are
    // still drawn.
    if (gActiveModelWorkSht != nullptr && gActiveModelWorkSht->pane != nullptr)
        TheWorksheetView().RefreshAll(gActiveModelWorkSht->pane);
    DialogDeactivate();
}

void PollAfterMessage() {
    for (int i = 0; i < kPromptAbortPolls; ++i) myAbortPoll();
}

// After a message in the error alert: the polls inside block code, the redraw, and the
// poll period back at its start.
void AfterErrorAlert() {
    if (gInBlock) PollAfterMessage();
    RedrawAroundMessage();
    ResetAbortPeriod();
}

// Copies the length byte as well as the text, at most 256 bytes, which a Str255 just holds.
void CopyText(Str255 to, ConstStr255Param from) { std::memcpy(to, from, from[0] + 1u); }

}  // namespace

int32_t userPrompt(unsigned char* message) {
    // While printing, block code gets the same answer as if the user had chosen OK.
    if (PrintingInBlock()) return 1;
    const unsigned char* text = message != nullptr ? message : kEmpty;
    InitCursor();
    if (useSpeech) sayIt(text);
    // All four texts are set, so nothing from an earlier alert can appear in this one.
    ParamText(text, kEmpty, kEmpty, kEmpty);
    NotifyKorvanUser();
    PositionDialog('ALRT', kUserPromptAlert);
    const int16_t hit = Alert(kUserPromptAlert, nullptr);
    ResetAbortPeriod();
    // Anything but item 1 counts as a refusal, including the -1 that Alert returns when it cannot
    // show the box.
    return hit == 1 ? 1 : 0;
}

void userError(unsigned char* message) {
    RedrawAroundMessage();
    // DebugMsg leaves this flag on, so it has to be cleared or this error would pass for a
    // debugging message.
    gErrorDebugMsg = false;
    error(0, message != nullptr ? message : kEmpty, true);
    AfterErrorAlert();
}

unsigned char* userParameter(unsigned char* result, unsigned char* prompt, unsigned char* defaultAnswer) {
    // The buffer is left untouched while printing, so block code sees whatever it held before.
    if (result == nullptr || PrintingInBlock()) return result;
    NotifyKorvanUser();
    ParamText(prompt != nullptr ? prompt : kEmpty, kEmpty, kEmpty, kEmpty);
    GrafPtr savedPort;
    GetPort(&savedPort);
    RedrawAroundMessage();

    result[0] = 0;   // also the answer when the dialog cannot be shown
    // A window pointer of -1 asks for the dialog in front of all other windows.
    if (DialogPtr dialog = GetNewDialog(kUserParameterDialog, nullptr, reinterpret_cast<WindowPtr>(-1))) {
        SetDialogDefaultItem(dialog, kUserParameterOK);
        DialogItemType type;
        Handle answer = nullptr;
        Rect box;
        GetDialogItem(dialog, kUserParameterAnswer, &type, &answer, &box);
        if (answer != nullptr) SetDialogItemText(answer, defaultAnswer != nullptr ? defaultAnswer : kEmpty);
        // The range 0 to 32767 covers the whole text, so the first key typed replaces the offered
        // answer.
        SelectDialogItemText(dialog, kUserParameterAnswer, 0, 32767);
        DialogItemIndex hit = 0;
        // Clicks on other items, such as the answer field, also end ModalDialog, so it is called
        // again until a button is chosen.
        do {
            ModalDialog(nullptr, &hit);
        } while (hit != kUserParameterOK && hit != kUserParameterCancel);
        if (hit == kUserParameterOK && answer != nullptr) {
            Str255 text;
            GetDialogItemText(answer, text);
            CopyText(result, text);
        }
        DisposeDialog(dialog);
    }
    SetPort(savedPort);
    CView::ForceNextPrepare();   // the dialog took the port
    // Polls in every case, whereas AfterErrorAlert does so only inside block code.
    PollAfterMessage();
    ResetAbortPeriod();
    return result;
}

void DebugMsgText(ConstStr255Param message, int32_t blockNumber, int32_t currentSim, double currentTime,
                  Str255 text) {
    Str255 joint;
    std::string shown = FromPascal(message);
    GetIndString(joint, kDebugMsgList, kDebugMsgBlockItem);
    shown += FromPascal(joint) + std::to_string(blockNumber);
    // A negative currentSim means that no run is going on, so the time and its joint are left out.
    if (currentSim >= 0) {
        GetIndString(joint, kDebugMsgList, kDebugMsgTimeItem);
        char time[kFtoaBufferSize];
        ftoa(currentTime, time, kDebugMsgTimeDigits, kFtoaGeneral);
        shown += FromPascal(joint) + time;
    }
    shown += ")";
    // The cut comes after the closing ")" is added, so a long message loses the end of its context
    // first: with 250 characters of message, only 5 are left for everything after it.
    text[0] = static_cast<unsigned char>(std::min<size_t>(shown.size(), 255));
    std::memcpy(text + 1, shown.data(), text[0]);
}

void DebugMsg(unsigned char* message) {
    if (PrintingInBlock() || !gShowDebugMsg) return;
    RedrawAroundMessage();
    InitCursor();
    NotifyKorvanUser();
    Str255 text;
    DebugMsgText(message != nullptr ? message : kEmpty, myBlockNumber(), globals.CURRENTSIM, globals.CURRENTTIME,
                 text);
    // Set just before the call, because error() is used for both kinds of message and userError
    // clears the flag.
    gErrorDebugMsg = true;
    error(0, text, true);
    AfterErrorAlert();
}
