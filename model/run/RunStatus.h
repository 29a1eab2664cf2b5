// model/run/RunStatus.h
#pragma once
// The state of the run that its status window shows, and the animation speed that the
// window's Faster and Slower buttons change.
#include "model/blocks/AbortPoll.h"
#include "toolbox/MacTypes.h"

class CWorkSht;
struct RunSetupValues;

extern Str255 gTimeLeftStr;
extern Str255 gCurrentTimeStr;
extern Str255 gWaitStr;    // shown while no estimate can be made yet
// Pixels an animated object moves per drawing, 1 to 16, and the pause between drawings
// derived from it (16 / pixels - 1).
extern int16_t gAnimationPixelsPerDraw;
extern int16_t gSimSlowAnimation;

// Opens the run status window for the run of `ws` (no window when its dialog cannot be
// made) and makes the abort poll tell it of speed changes and pauses.
void OpenTimeWindow(CWorkSht* ws, RunSetupValues* model);
void CloseTimeWindow();
// Status text `index` of list 500 in the window, when there is one.
void ShowRunStatus(int16_t index);
// The time-left estimate and the current time in the window: at most once a second
// during the steps.
void UpdateSimulationStatusBar();
// When the status is due during the steps. The clock is read after an abort poll, or
// after a stretch of steps that adapts to the steps' speed: it doubles while readings come
// closer than a quarter of a second and halves when they are more than half a second
// apart, so that slow steps read it every step and fast ones seldom. A reading finds the
// status due once a second.
class StatusClock {
public:
    static constexpr int32_t kLongestStretch = 4096;
    explicit StatusClock(uint32_t now);
    // Asked once a step; true when the status should be updated now. Inline: mostly a count.
    bool Due() {
        if (gAbortPolls == pollsSeen_ && ++steps_ < stretch_) return false;
        return Read();
    }
    // Whether the next Due answers false by its count alone, without reading the clock.
    bool QuietNext() const { return gAbortPolls == pollsSeen_ && steps_ + 1 < stretch_; }

private:
    // Due's reading of the clock.
    bool Read();
    uint32_t lastUpdate_;
    uint32_t lastRead_;
    uint32_t pollsSeen_;
    int32_t stretch_ = 1;
    int32_t steps_ = 0;
};

// The pause poll's view of a pause: the time texts and the resume button.
void ShowRunPaused();
