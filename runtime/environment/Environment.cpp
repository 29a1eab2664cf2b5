// runtime/environment/Environment.cpp
#include "runtime/environment/Environment.h"

#include <algorithm>
#include <iterator>

#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/CSpinner.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "host/display/DisplayBackend.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "model/files/ModelFileRecords.h"
#include "model/run/RunLoop.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/ErrorState.h"
#include "shell/PreferenceGlobals.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/sound/Sound.h"

namespace {

constexpr int16_t kBeepLength = 2;

// The commands whose menu items carry a check mark that block code may ask about: the
// text style, justification, line and drawing attributes, and the model's, document's
// and program's options (as the menus show them).
constexpr int32_t kMarkedCommands[] = {
    30,   31,   32,   33,   34,   35,   36,   37,   40,   41,   42,   1201, 1202, 1203, 1204, 1205, 1206,
    1208, 1209, 1210, 1211, 1250, 1401, 2000, 2002, 2011, 2012, 2018, 2020, 2021, 2022, 2023, 2024, 2025,
    2026, 2027, 2028, 2029, 2030, 2032, 2033, 2034, 2040, 2044, 2049, 2050, 2054, 2057, 2058, 2070, 2080,
    2081, 5000, 5001, 5002, 5100,
};

// The pane whose coordinates the mouse is read in: the current block's worksheet's, or
// the active model's.
CWorkShtPane* MousePane() {
    CBlock* b = CurrentBlock();
    if (b != nullptr && b->itsWorkSht != nullptr && b->itsWorkSht->pane != nullptr) return b->itsWorkSht->pane;
    return gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->pane : nullptr;
}

Point MouseInPane() {
    CView::ForceNextPrepare();
    Point where{0, 0};
    WorksheetView& view = TheWorksheetView();
    if (CWorkShtPane* pane = MousePane(); pane != nullptr && view.PreparePane(pane))
        view.GetMouse(pane, &where);
    else
        GetMouse(&where);
    return where;
}

}  // namespace

void beep() { SysBeep(kBeepLength); }

int32_t GetMouseX() { return MouseInPane().h; }
int32_t GetMouseY() { return MouseInPane().v; }

void SpinCursor() {
    if (gSpinCursor != nullptr) gSpinCursor->Spin();
}

int32_t GetModifierKey(int32_t which) {
    const EventModifiers keys = GetCurrentKeyModifiers();
    switch (which) {
    case 1: return (keys & shiftKey) != 0 ? 1 : 0;
    case 2: return (keys & optionKey) != 0 ? 1 : 0;
    case 3: return (keys & cmdKey) != 0 ? 1 : 0;
    default: return 0;
    }
}

void WaitNTicks(int32_t ticks) {
    if (ticks > 0) ServeEventsFor(static_cast<uint32_t>(ticks));
    globals.abortCountdown = -1;   // the next check polls for a stop and events at once
}

namespace {

// The answers that the model's settings and the program's flags give directly, whatever
// window is in front; -1 for the commands whose mark only the menus know.
int32_t StateAnswer(int32_t command) {
    const ModelDocRecord* d = ActiveModelRecord();
    auto on = [](bool b) { return b ? 1 : 0; };
    if (d != nullptr) {
        if (command == 30) return on(d->textStyle == 0);
        if (command >= 31 && command <= 37) return on((d->textStyle & (1u << (command - 31))) != 0);
        if (command >= 40 && command <= 42) return on(d->textJust == command - 41);
        if (command == 2057) return on(d->reportType == 0);
        if (command == 2058) return on(d->reportType != 0);
        if (command == 2080) return on(d->flag2080 != 0);
        if (command == 2081) return on(d->flag2081 == 0);
    }
    switch (command) {
    case 1401: return gActiveModelWorkSht != nullptr ? on(gActiveModelWorkSht->NotebookMenuUpdate()) : 0;
    case 2002: return useSpeech;
    case 2011: return on(gShowNamedSigs);
    case 2021: return on(gShowBlockMessages);
    case 2022: return on(gShowSimulateMsgs);
    case 2023: return on(gStepTypeMode == 0);
    case 2024: return on(gStepTypeMode == 1);
    case 2032: return on(gStepTypeMode == 2);
    case 2029: return on(gUseProfile);
    case 2030: return on(gAutoScrollToBlock);
    case 2033: return on(gSimPauseBeginning);
    case 2034: return on(gShowDebugMsg);
    default: return -1;
    }
}

}  // namespace

int32_t IsMenuItemOn(int32_t command) {
    if (std::find(std::begin(kMarkedCommands), std::end(kMarkedCommands), command) == std::end(kMarkedCommands))
        return -1;
    if (const int32_t answer = StateAnswer(command); answer >= 0) return answer;
    if (gBartender == nullptr) return 0;
    // The marks as the menus would show them now.
    if (gApplication != nullptr) gApplication->UpdateMenus();
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &item);
    if (menu == nullptr || item <= 0) return 0;
    int16_t mark = 0;
    GetItemMark(menu, item, &mark);
    return mark != 0 ? 1 : 0;
}

int32_t GetWindowsHndl() { return static_cast<int32_t>(host::Display().FrameHandle()); }

void KorvanMaximize() { host::Display().SetFrameState(host::DisplayBackend::FrameState::maximized); }

void KorvanMinimize() { host::Display().SetFrameState(host::DisplayBackend::FrameState::minimized); }
