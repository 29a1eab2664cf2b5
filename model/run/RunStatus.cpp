// model/run/RunStatus.cpp
#include "model/run/RunStatus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "model/run/CTimeWindow.h"
#include "model/run/TimeLeft.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "model/blocks/AbortPoll.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

Str255 gTimeLeftStr = {0};
Str255 gCurrentTimeStr = {0};
Str255 gWaitStr = {0};
int16_t gAnimationPixelsPerDraw = 1;
int16_t gSimSlowAnimation = 15;

namespace {

constexpr int16_t kTimeFieldWidth = 80;   // pixels of the current-time item
constexpr int16_t kSystemFont = 0;
constexpr int16_t kSystemSize = 12;

// CURRENTTIME as it fits the current-time item, measured in the system font.
void FormatCurrentTime() {
    GrafPtr saved;
    GetPort(&saved);
    if (timeWindow != nullptr && timeWindow->dialog != nullptr) SetPort(timeWindow->dialog);
    GrafPtr port;
    GetPort(&port);
    if (port == nullptr) return;   // nothing to measure with before the screen exists
    const int16_t font = port->txFont, size = port->txSize;
    const Style face = port->txFace;
    TextFont(kSystemFont);
    TextSize(kSystemSize);
    TextFace(0);
    const Rect field = {0, 0, 16, kTimeFieldWidth};
    myFormatter(globals.CURRENTTIME, 0, gCurrentTimeStr, &field, 0, 0);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    SetPort(saved);
}

// The poll's view of the run status window: the window while one is open.
class RunStatusWindow : public RunStatusView {
public:
    void SlowButtonClicked() override {
        if (timeWindow != nullptr) timeWindow->SlowButtonClicked();
    }
    void FastButtonClicked() override {
        if (timeWindow != nullptr) timeWindow->FastButtonClicked();
    }
    void ShowPaused() override { ShowRunPaused(); }
    void UpdateStatusBar() override { UpdateSimulationStatusBar(); }
};

RunStatusWindow sStatusWindow;

void CopyText(const std::string& from, Str255 to) {
    to[0] = static_cast<unsigned char>(from.size() > 255 ? 255 : from.size());
    std::memcpy(to + 1, from.data(), to[0]);
}

}  // namespace

void OpenTimeWindow(CWorkSht* ws, RunSetupValues* model) {
    CloseTimeWindow();
    if (gWaitStr[0] == 0) GetIndString(gWaitStr, kRunTexts, kWaitText);
    SetRunStatusView(sStatusWindow);
    // The run goes on without its window when the dialog cannot be made, or when the
    // program runs without a desktop (the Window Manager was never started).
    if (GetGrayRgn() == nullptr) return;
    Handle dlog = GetResource('DLOG', kTimeDialog);
    if (dlog == nullptr) return;
    CTimeWindow* window = new CTimeWindow;
    window->ITimeWindow(ws, model);
    timeWindow = window;
}

void CloseTimeWindow() {
    if (timeWindow != nullptr) {
        CTimeWindow* window = timeWindow;
        timeWindow = nullptr;
        window->Dispose();
    }
}

void ShowRunStatus(int16_t index) {
    if (timeWindow != nullptr) timeWindow->SetText(index);
}

void UpdateSimulationStatusBar() {
    if (timeWindow == nullptr) return;
    const std::string wait(reinterpret_cast<const char*>(gWaitStr + 1), gWaitStr[0]);
    CopyText(TimeLeftText(globals.STARTTIME, globals.ENDTIME, globals.CURRENTTIME, TickCount() - startTicks, wait),
             gTimeLeftStr);
    FormatCurrentTime();
    if (globals.CURRENTSTEP > 1 && timeWindow != nullptr) {
        timeWindow->SetTimeText(gTimeLeftStr, gCurrentTimeStr);
        timeWindow->SetNumSteps(globals.NUMSTEPS);
    }
}

namespace {
constexpr uint32_t kStatusTicks = 60;   // the time-left estimate is recomputed at most once a second
constexpr uint32_t kCloseReads = 15;    // readings closer than this lengthen the stretch
constexpr uint32_t kFarReads = 30;      // readings farther apart shorten it
}

StatusClock::StatusClock(uint32_t now) : lastUpdate_(now), lastRead_(now), pollsSeen_(gAbortPolls) {}

bool StatusClock::Read() {
    pollsSeen_ = gAbortPolls;
    steps_ = 0;
    const uint32_t now = TickCount();
    if (now - lastRead_ < kCloseReads) stretch_ = std::min(stretch_ * 2, kLongestStretch);
    else if (now - lastRead_ > kFarReads) stretch_ = std::max(stretch_ / 2, 1);
    lastRead_ = now;
    if (now - lastUpdate_ < kStatusTicks) return false;
    lastUpdate_ = now;
    return true;
}

void ShowRunPaused() {
    FormatCurrentTime();
    if (timeWindow == nullptr) return;
    timeWindow->SetTimeText(gTimeLeftStr, gCurrentTimeStr);
    timeWindow->EnableResumeButton();
}
