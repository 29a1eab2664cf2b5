// shell/TaskProgress.h
#pragma once
// The modal progress dialog of long work (dialog 500): a message, a bar that fills in red
// as the count grows towards its maximum, and a Cancel button when the work can stop.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

struct DialogRecord;

// The open dialog (null when none), its maximum count, the rectangle of its bar and the
// right end of the part already filled.
extern DialogRecord* taskProgress;
extern int32_t maxTaskProgress;
extern Rect taskProgressBox;
extern int16_t taskProgressLeft;

// The message is item `number` of string list 500, or `text` when the number is 0.
void OpenTaskProgress(int16_t number, ConstStr255Param text, int32_t maximum, Boolean cancelAllowed);
// Fills the bar to `count` (a negative count redraws the dialog); a new message number or
// text replaces the message. True when the user clicked Cancel.
Boolean UpdateTaskProgress(int16_t number, ConstStr255Param text, int32_t count);
// Disposes of the dialog, if any, and forgets it.
void CloseTaskProgress();
