// model/blocks/AbortPoll.cpp
#include "model/blocks/AbortPoll.h"
#include "model/blocks/AfterCodeEnds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "blockcall/Trampoline.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CFastStack.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CView.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/RunStop.h"
#include "blockcall/GlobalsRecord.h"
#include "shell/ErrorState.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/DateTime.h"

Boolean gCommandPeriod = false;
Boolean gSimContinue = false;
Boolean gSimSlow = false;
Boolean gSimFast = false;
Boolean gRecentAnimation = false;
Boolean gDebugStepLoop = false;
int16_t gStepTypeMode = 0;
uint32_t stepRa4 = 0;
int32_t gLastPauseTime = -1;
uint32_t startTicks = 0;
uint32_t gAbortPolls = 0;

namespace {

// Polls of block code outside a run before the abort dialog is shown.
constexpr int32_t kAbortDialogPolls = 29;


uint32_t gLastPoll = 0;   // tick of the last real poll
uint32_t gLastCall = 0;   // tick of the last call

// The stop question: item 8 while a simulation runs, item 9 for code that runs outside one
// (statements typed or sent by another program, a block's dialog or model messages).
constexpr int16_t kAbortMessageList = 128;
constexpr int16_t kAbortMessageItem = 8;
constexpr int16_t kAbortCodeMessageItem = 9;
constexpr int16_t kAbortAlertDebugItem = 4;
constexpr int16_t kOpenModelMessage = 13;
constexpr int16_t kOutOfReserveError = 142;
constexpr int16_t kStoppedOpenModelError = 150;

void LoadCountdown() { globals.abortCountdown = static_cast<int16_t>(gResetCmdAbortPeriod); }

void ForceNextPrepare() { CView::ForceNextPrepare(); }

void HideModelDebugger() {
    if (gActiveModelWorkSht) TheBlockCallApplication().HideDebugger(gActiveModelWorkSht);
}

// Stops the run and the block code silently (failure 1, message 1).
[[noreturn]] void AbandonRun() {
    HideModelDebugger();
    gDebugState = 0;
    globals.stopFlag = 1;
    gInAbort = false;
    gInBlock = false;
    gDebugStepLoop = false;
    LoadCountdown();
    Failure(kSilentCancel, 1);
}

// One event of the application's loop. A failure of its own (below message 100000) ends
// the run silently; the program's higher failures pass through unchanged.
void ServeOneEvent() {
    BlockCallApplication& application = TheBlockCallApplication();
    if (!application.HasEventLoop()) return;
    bool abandon = false;
    TRY {
        application.ProcessOneEvent();
    } CATCH {
        if (gLastMessage < 100000) {
            abandon = true;
            NO_PROPAGATE;
        }
    } ENDTRY
    if (abandon) AbandonRun();
}

constexpr uint8_t kEscapeKeyCode = 0x35;

// Escape, as well as Command-period, stops block code that runs long: the key that stops
// things on this keyboard. Its key events are flushed like Command-period's.
bool EscapeWaiting() {
    if (gInBackground) return false;
    EventRecord event;
    if (!EventAvail(keyDownMask, &event) || ((event.message & keyCodeMask) >> 8) != kEscapeKeyCode) return false;
    FlushEvents(keyDownMask, 0);
    return true;
}

bool AbortKeyWaiting() { return AbortInQueueTCL() || EscapeWaiting(); }

// The step stops at this poll.
bool StepStopsHere(uint32_t context) {
    switch (gStepTypeMode) {
    case 0: return context == stepRa4;
    case 1: return context != stepRa4;
    case 2: return gRecentAnimation;
    default: return false;
    }
}

// Holds the run until resume, step or stop; answers true when the user stopped.
bool Pause(uint32_t context, uint32_t entryTicks) {
    do {
        gSimFast = gSimSlow = gSimContinue = gRecentAnimation = false;
        uint32_t now;
        GetDateTime(&now);
        gLastPauseTime = static_cast<int32_t>(now) - 1;
        TheRunStatusView().ShowPaused();
        gSimStepMode = false;
        stepRa4 = 0;
        // Without an event loop nothing can resume the run; the pause then ends at once.
        while (TheBlockCallApplication().HasEventLoop() && !gPrinting && !gSimContinue && !gCommandPeriod && !gSimStepMode)
            ServeOneEvent();
        gSimPause = gSimContinue = gSimPauseAtMCOD = false;
        if (gSimStepMode) stepRa4 = context;
        gLastPauseTime = -1;
        if (gCommandPeriod) return true;
    } while (gSimPause);
    startTicks += TickCount() - entryTicks;
    gResetCmdAbortPeriod = kInitialAbortPeriod;
    LoadCountdown();
    return false;
}

void AbortAlert(uint32_t context, uint32_t entryTicks) {
    gCommandPeriod = false;
    messageCount = 0;
    // Without a display there is nobody to ask: the interrupt stops the run, and the log
    // says so rather than asking.
    if (!TheBlockCallApplication().HasEventLoop()) {
        char said[512];
        if (gInBlock) {
            const unsigned char* where = makeErrStr(said, sizeof said, "Stopped by an interrupt.");
            if (gSimulation) NoteRunStopped(std::string(reinterpret_cast<const char*>(where + 1), where[0]));
        } else {
            std::snprintf(said, sizeof said, "Stopped by an interrupt at time %.10g", globals.CURRENTTIME);
            if (gSimulation) NoteRunStopped(said);
        }
        AbandonRun();
    }
    // The system told the program to end: the code stops without a question.
    if (StopWithoutAsking()) {
        if (gSimulation) NoteRunStopped("The program was told to end.");
        AbandonRun();
    }
    Str255 item;
    GetIndString(item, kAbortMessageList, gSimulation ? kAbortMessageItem : kAbortCodeMessageItem);
    std::string text(reinterpret_cast<const char*>(item + 1), item[0]);
    char buffer[512];
    unsigned char* message = makeErrStr(buffer, sizeof buffer, text.c_str());
    const unsigned char empty[1] = {0};
    ParamText(message, empty, empty, empty);
    InitCursor();
    const bool debug = gInBlock && context != 0 && CompiledForDebugging(CurrentBlock());
    const int16_t answer = CautionAlert(debug ? kAbortAlertDebug : kAbortAlert, nullptr);
    if (answer == kAbortAlertStop) {
        if (gSimulation) NoteRunStopped(std::string(reinterpret_cast<const char*>(message + 1), message[0]));
        AbandonRun();
    }
    // The code goes on: a close or quit that asked it to stop no longer waits for its end.
    DropWhatWaitsForCodeToEnd();
    if (debug && answer == kAbortAlertDebugItem) {
        gErrorOpenDebugger = 0;
        // The words of the stack are still held when a block call cut it back: the stack
        // crawl shows the frames of the point that was reached.
        if (gActiveModelWorkSht != nullptr && gActiveModelWorkSht->blockCallStack != nullptr &&
            gActiveModelWorkSht->blockCallStack->GetNumItems() == 0)
            gActiveModelWorkSht->blockCallStack->numItems = gDebuggerLastStackNumItems;
        TheErrorAlertContext().OpenLastDebuggerPoint();
    }
    startTicks += TickCount() - entryTicks;
    gResetCmdAbortPeriod = kInitialAbortPeriod;
    LoadCountdown();
}

}  // namespace

namespace {

RunStatusView sNoStatusWindow;
RunStatusView* sStatusView = &sNoStatusWindow;

}  // namespace

RunStatusView& TheRunStatusView() { return *sStatusView; }
void SetRunStatusView(RunStatusView& view) { sStatusView = &view; }
void ResetRunStatusView() { sStatusView = &sNoStatusWindow; }

void ResetAbortPeriod() {
    gResetCmdAbortPeriod = kInitialAbortPeriod;
    LoadCountdown();
}

void ServeEventsFor(uint32_t ticks) {
    const uint32_t end = TickCount() + ticks;
    BlockCallApplication& application = TheBlockCallApplication();
    while (static_cast<int32_t>(end - TickCount()) > 0 && !AbortKeyWaiting() && !gCommandPeriod) {
        EventRecord event;
        if (application.HasEventLoop() && !gPrinting && EventAvail(everyEvent, &event)) {
            SavedBlockCall saved;   // event handlers may run other block code
            gSleepTime = 1;
            ServeOneEvent();
        } else {
            uint32_t final = 0;
            Delay(1, &final);
        }
    }
}

void myAbortPoll() {
    SavedBlockCall saved;   // event handlers may run other block code
    ++gAbortPolls;
    const uint32_t context = myEveryRa4;
    const uint32_t now = TickCount();

    if (!gDebugStepLoop && !gSimPause && !gSimStepMode) {
        if (now - gLastPoll < kPollTicks) {
            gResetCmdAbortPeriod = std::min(gResetCmdAbortPeriod + (gResetCmdAbortPeriod >> 6) + 1, kMaxAbortPeriod);
            LoadCountdown();
            gLastCall = now;
            return;
        }
        if (now - gLastCall > kPollTicks)
            // Never below 1: at 0 or -1 the growth rule could no longer raise it.
            gResetCmdAbortPeriod = std::max(gResetCmdAbortPeriod - ((gResetCmdAbortPeriod >> 5) + 1), 1);
    }
    gLastPoll = gLastCall = now;
    // What follows may stop, show the debugger or serve events that run block code.
    machine::Machine::Get().MakeDeferredPush();

    if (TheBlockCallApplication().ReserveUsed() && gSimulation) {
        globals.stopFlag = 1;
        LoadCountdown();
        gInAbort = false;
        postErrorJmp(kOutOfReserveError, nullptr);
    }

    struct Leave {
        ~Leave() {
            gInAbort = false;
            gDebugStepLoop = false;
        }
    };
    if (gInAbort) {
        LoadCountdown();
        if (!AbortKeyWaiting()) return;
        gCommandPeriod = true;
    } else {
        LoadCountdown();
        gInAbort = true;
        if (AbortKeyWaiting()) {
            gCommandPeriod = true;
        } else {
            ForceNextPrepare();
            if (gSimulation) messageCount = 0;
            else ++messageCount;
            // Thirty polls outside a run: the user gets a way to stop the block's code.
            if (messageCount > kAbortDialogPolls && !gPrinting &&
                !TheBlockCallApplication().AbortDialogOpen())
                TheBlockCallApplication().OpenAbortDialog();
            if (TheBlockCallApplication().HasEventLoop() && !gPrinting) {
                EventRecord event;
                do {
                    gSleepTime = gDebugStepLoop ? 20 : 1;
                    ServeOneEvent();
                } while (EventAvail(everyEvent, &event));
            }
        }
    }
    Leave leave;

    if (gSimSlow || gSimFast) {
        const bool slower = gSimSlow;
        gSimFast = gSimSlow = gRecentAnimation = false;
        if (slower) TheRunStatusView().SlowButtonClicked();
        else TheRunStatusView().FastButtonClicked();
        ResetAbortPeriod();
    }
    bool alert = gCommandPeriod;
    if (!alert && !gDebugStepLoop && (gSimPause || (gSimStepMode && StepStopsHere(context))))
        alert = Pause(context, now);
    if (alert) AbortAlert(context, now);
    ForceNextPrepare();
}

void userAbortCode() {
    InitCursor();
    if (!gInBlock) return;
    CBlock* block = CurrentBlock();
    if (gAbortedBlock == nullptr && block != nullptr) gAbortedBlock = block;
    if (block != nullptr) HideModelDebugger();
    if (block != nullptr && block->currentMessage == kOpenModelMessage)
        postErrorJmp(kStoppedOpenModelError, nullptr);
    Failure(kSilentCancel, 1);
}

void PauseSim() {
    // Marked as changed now, so that the block receives RESUMESIM when the pause ends.
    if (CBlock* block = CurrentBlock()) block->MakeDirtyNow();
    if (gSimulation) {
        gSimPause = true;
        myAbortPoll();
    }
}

void AbandonRunSilently() { AbandonRun(); }
