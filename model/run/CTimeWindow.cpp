// model/run/CTimeWindow.cpp
#include "model/run/CTimeWindow.h"

#include <cstdio>
#include <cstring>

#include "framework/core/AppHooks.h"
#include "framework/core/Failure.h"
#include "model/run/RunLoop.h"
#include "model/run/RunStatus.h"
#include "model/run/RunWindowApplication.h"
#include "model/blocks/ErrorReporter.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Shows a run's progress in a modeless window and turns clicks on its buttons into run commands
// for the application. Two buttons change meaning with the run's state, so pauseCommand and
// fasterCommand record what each currently does, and pauseCommand also tells whether the run is
// paused. Text changes go through SetItemText, which also passes the screen on to the display at a
// limited rate. The animation speed is a global shared with the run, and the speed buttons are
// dimmed at its limits.
DEFINE_CLASS_INFO(CTimeWindow, CObject)

CTimeWindow* timeWindow = nullptr;

namespace {

constexpr int16_t kDesktopLeft = 60;
constexpr int16_t kTimeWindowInactive = 255;

Boolean InFront() { return !gInBackground; }

// The items are drawn at once, but the screen reaches the display only when events are
// served, which a run does seldom and at no fixed point of its runs: the window hands it
// over itself, at most ten times a second.
constexpr uint32_t kShowTicks = 6;
uint32_t sLastShown = 0;

void ShowItemsNow() {
    const uint32_t now = TickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFFE to 3 gives
    // 5. A change that comes too early is not queued; a later one shows it.
    if (now - sLastShown < kShowTicks) return;
    sLastShown = now;
    events::PresentScreen();
}

void TimeNumberText(int32_t n, Str255 text) {
    char buffer[16];
    text[0] = static_cast<unsigned char>(std::snprintf(buffer, sizeof buffer, "%d", n));
    std::memcpy(text + 1, buffer, text[0]);
}

}  // namespace

void CTimeWindow::ITimeWindow(CWorkSht* ws, RunSetupValues* setup) {
    worksheet = ws;
    model = setup;
    dialog = GetNewDialog(kTimeDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    FailNILRes(dialog);
    if (!InFront()) HideWindow(dialog);
    if (InFront()) {
        const Rect desktop = (**GetGrayRgn()).rgnBBox;
        const Rect frame = dialog->portRect;
        MoveWindow(dialog, kDesktopLeft, static_cast<int16_t>(desktop.bottom - (frame.bottom - frame.top)), false);
    }
    // A single space, not an empty string, because SetTimeText leaves the current time alone when
    // given an empty one.
    const unsigned char blank[] = {1, ' '};
    SetTimeText(blank, blank);
    SetNumSteps(0);
    SetSimNumber(0);
    GrayFasterButton(AnimationOff());
    GraySlowerButton(AnimationOff());
    fasterCommand = kCmdFasterRun;
    pauseCommand = kCmdPauseRun;
    if (InFront()) {
        ShowWindow(dialog);
        SelectWindow(dialog);
    } else {
        HideWindow(dialog);
    }
}

void CTimeWindow::Dispose() {
    if (dialog != nullptr) DisposeDialog(dialog);
    dialog = nullptr;
    // Cleared only if it points here, so disposing of one window does not drop the reference to
    // another.
    if (timeWindow == this) timeWindow = nullptr;
    CObject::Dispose();
}

// No model counts as animation off, which keeps both speed buttons dimmed.
Boolean CTimeWindow::AnimationOff() const { return model == nullptr || !model->animationOn; }

void CTimeWindow::SetItemText(int16_t item, ConstStr255Param text) {
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    if (h == nullptr) return;
    SetDialogItemText(h, text);
    ShowItemsNow();
}

void CTimeWindow::HiliteItem(int16_t item, Boolean active) {
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    if (h != nullptr && (type & ctrlItem)) HiliteControl(reinterpret_cast<ControlHandle>(h), active ? 0 : kTimeWindowInactive);
}

void CTimeWindow::SetButton(int16_t item, int16_t title, int32_t* command, int32_t value) {
    *command = value;
    if (dialog == nullptr || item > CountDITL(dialog)) return;
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    Str255 text;
    GetIndString(text, kRunTexts, title);
    if (h != nullptr && (type & ctrlItem)) SetControlTitle(reinterpret_cast<ControlHandle>(h), text);
}

int32_t CTimeWindow::ItemCommand(int16_t item) const {
    switch (item) {
    case kTimeItemPause: return pauseCommand;
    case kTimeItemFaster: return fasterCommand;
    case kTimeItemSlower: return kCmdSlowerRun;
    default: return 0;
    }
}

void CTimeWindow::SetNumSteps(int32_t steps) {
    Str255 text;
    TimeNumberText(steps, text);
    SetItemText(kTimeItemSteps, text);
}

void CTimeWindow::SetSimNumber(int32_t run) {
    Str255 text;
    TimeNumberText(run, text);
    SetItemText(kTimeItemRun, text);
}

void CTimeWindow::SetTimeText(ConstStr255Param timeLeft, ConstStr255Param currentTime) {
    SetItemText(kTimeItemLeft, timeLeft);
    if (currentTime[0] != 0) SetItemText(kTimeItemCurrent, currentTime);
}

void CTimeWindow::SetText(int16_t index) {
    if (dialog == nullptr || CountDITL(dialog) < kTimeItemRequired) {
        postError(0, reinterpret_cast<const unsigned char*>("\x26Internal error in CTimeWindow::SetText"));
        return;
    }
    Str255 text;
    GetIndString(text, kRunTexts, index);
    // The empty second string keeps the current time on show while the message replaces the time
    // left.
    const unsigned char empty[1] = {0};
    SetTimeText(text, empty);
}

void CTimeWindow::EnablePauseButton() {
    SetButton(kTimeItemPause, kTitlePause, &pauseCommand, kCmdPauseRun);
    if (InFront()) HiliteItem(kTimeItemPause, true);
    // Leaving the paused state also turns the Step button back into Faster, with its dimming
    // worked out anew.
    EnableFasterButton();
}

void CTimeWindow::EnableResumeButton() {
    SetButton(kTimeItemPause, kTitleResume, &pauseCommand, kCmdResumeRun);
    // While paused, the Faster button becomes Step and is live even without animation; Slower has
    // no use then and is dimmed.
    SetButton(kTimeItemFaster, kTitleStep, &fasterCommand, kCmdStepRun);
    if (InFront()) HiliteItem(kTimeItemFaster, true);
    GraySlowerButton(true);
}

void CTimeWindow::EnableFasterButton() {
    SetButton(kTimeItemFaster, kTitleFaster, &fasterCommand, kCmdFasterRun);
    GrayFasterButton(AnimationOff());
    GraySlowerButton(AnimationOff());
}

void CTimeWindow::GrayFasterButton(Boolean gray) {
    // Dimming is applied at any time, but in the background no button is made live.
    if (!gray && !InFront()) return;
    HiliteItem(kTimeItemFaster, !gray && gAnimationPixelsPerDraw < kMaxPixelsPerDraw);
}

void CTimeWindow::GraySlowerButton(Boolean gray) {
    if (!gray && !InFront()) return;
    HiliteItem(kTimeItemSlower, !gray && gAnimationPixelsPerDraw > 1);
}

void CTimeWindow::SpeedChanged() {
    GraySlowerButton(false);
    GrayFasterButton(false);
    // The delay is the inverse of the speed: 0 at the maximum, 1 at half of it, and the maximum
    // less one at 1 pixel per draw. The speed must not be 0 here, as it is the divisor.
    gSimSlowAnimation = static_cast<int16_t>(kMaxPixelsPerDraw / gAnimationPixelsPerDraw - 1);
    if (model != nullptr) model->animationStep = gAnimationPixelsPerDraw;
}

void CTimeWindow::SlowButtonClicked() {
    // Halving drops the remainder, so 5 goes to 2 and then to 1, where it stays.
    if (gAnimationPixelsPerDraw > 1) gAnimationPixelsPerDraw = static_cast<int16_t>(gAnimationPixelsPerDraw / 2);
    if (gAnimationPixelsPerDraw < 1) gAnimationPixelsPerDraw = 1;
    SpeedChanged();
}

void CTimeWindow::FastButtonClicked() {
    if (gAnimationPixelsPerDraw < kMaxPixelsPerDraw) gAnimationPixelsPerDraw = static_cast<int16_t>(gAnimationPixelsPerDraw * 2);
    // Doubling can pass a maximum that is no multiple of the current speed, so the result is cut
    // back to it.
    if (gAnimationPixelsPerDraw > kMaxPixelsPerDraw) gAnimationPixelsPerDraw = kMaxPixelsPerDraw;
    SpeedChanged();
}

void CTimeWindow::Suspend() {
    if (dialog != nullptr) HideWindow(dialog);
}

void CTimeWindow::Resume() {
    if (dialog != nullptr) ShowWindow(dialog);
}

Boolean CTimeWindow::DoDialogEvent(const EventRecord* event) {
    if (dialog == nullptr || !IsDialogEvent(event)) return false;
    DialogPtr hit = nullptr;
    DialogItemIndex item = 0;
    const Boolean selected = DialogSelect(event, &hit, &item);
    // False tells the caller that the event was not for this window and still needs handling.
    if (hit != dialog) return false;
    if (event->what == activateEvt) {
        // The Dialog Manager made every button live; the run's states come back.
        if (pauseCommand == kCmdResumeRun) EnableResumeButton();
        else EnablePauseButton();
    }
    if (selected) {
        // An item without a command gives 0 and is ignored, but the event still counts as handled.
        if (int32_t command = ItemCommand(item); command != 0) TheRunWindowApplication().DoCommand(command);
    }
    return true;
}
