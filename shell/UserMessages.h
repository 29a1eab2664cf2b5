// shell/UserMessages.h
#pragma once
// The small messages to the user besides the error alert: file errors, speech, and the
// hooks called before every message and when a number dialog is ready.
#include "toolbox/MacTypes.h"

constexpr int16_t kFileErrorList = 330;

// For a code that is not 0 shows alert 134 with a description of the file error (^0) and
// "I/O Error " with the code (^2). Answers the code.
OSErr IOError(OSErr code);
// The item of list 330 that describes a file error, 0 when none does.
int16_t IOErrorDescriptionItem(OSErr code);

// Speaks the text when speech exists; otherwise shows it in the error alert.
void speak(ConstStr255Param text);
// The speech output; this system has none, so it does nothing.
void sayIt(ConstStr255Param text);
// Called before every message to the user, and when a number dialog is ready for input;
// nothing needs doing at either point on this system.
void NotifyKorvanUser();
void makeOK();
