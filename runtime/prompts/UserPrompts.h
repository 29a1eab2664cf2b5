// runtime/prompts/UserPrompts.h
#pragma once
// Block code asks the user something or tells the user something; the run waits while
// the user answers, and its abort polling starts again at its first period afterwards.
// Nothing is shown while the program prints from within block code.
#include <cstdint>

#include "shell/PreferenceGlobals.h"
#include "toolbox/MacTypes.h"

constexpr int16_t kUserPromptAlert = 138;      // ^0 the message; item 1 OK
constexpr int16_t kUserParameterDialog = 140;  // ^0 the prompt; 1 OK, 2 Cancel, 5 the answer
constexpr int16_t kUserParameterOK = 1;
constexpr int16_t kUserParameterCancel = 2;
constexpr int16_t kUserParameterAnswer = 5;
constexpr int16_t kDebugMsgList = 340;         // the joints of a debugging message's context
constexpr int16_t kDebugMsgBlockItem = 1;      // before the block number
constexpr int16_t kDebugMsgTimeItem = 2;       // before the simulation time
constexpr int kPromptAbortPolls = 5;           // polls after a message inside block code

// The user's preference that block code's debugging messages be shown.
// gShowDebugMsg is one of the preferences (shell/PreferenceGlobals.h).

// Slot 48: the message with OK and Cancel; 1 when the user chose OK, 0 otherwise.
int32_t userPrompt(unsigned char* message);
// Slot 47: the message in the program's error alert; from there the user may stop the
// block's call (a failure that does not return here).
void userError(unsigned char* message);
// Slot 114: asks for a text with `defaultAnswer` offered; `result` gets the answer, or
// the empty text on Cancel. Answers `result`.
unsigned char* userParameter(unsigned char* result, unsigned char* prompt, unsigned char* defaultAnswer);
// Slot 1213: when the preference is on, the message with the block's number and, during
// a run, the simulation time, in the error alert as a debugging message.
void DebugMsg(unsigned char* message);

// The text DebugMsg shows: the message, the block number and, when `currentSim` is 0 or
// more, the time, closed by ")"; cut at 255 characters.
void DebugMsgText(ConstStr255Param message, int32_t blockNumber, int32_t currentSim, double currentTime,
                  Str255 text);
