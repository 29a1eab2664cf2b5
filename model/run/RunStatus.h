// model/run/RunStatus.h
#pragma once
// The state of the run that its status window shows, and the animation speed that the
// window's Faster and Slower buttons change.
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
// The pause poll's view of a pause: the time texts and the resume button.
void ShowRunPaused();
