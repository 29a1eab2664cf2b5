// framework/core/ErrorAlert.h
#pragma once
// The stop alert that reports a failure: alert 251 while the event loop runs, 252
// before and after it.
#include "toolbox/MacTypes.h"

constexpr int16_t kErrorAlertInLoop = 251;
constexpr int16_t kErrorAlertOutsideLoop = 252;
constexpr int16_t kMessageListGeneral = 131;     // 'STR#' of message list 0
constexpr int16_t kMessageListBase = 1024;       // list n > 0 is 'STR#' 1024 + n
constexpr int16_t kErrorTextFallback = 301;      // 'STR ' when no other text exists

// The text of a failure: string (message & 0xFFFF) of its list when the index is above 0
// and the string is not empty; else 'Estr' `error`; else 'STR ' 301.
void GetErrorText(int16_t error, int32_t message, Str255 text);

void ErrorAlert(int16_t error, int32_t message);

// A failure that reached the top (no handler, or the event loop): ErrorAlert, except
// for the cancel (1) and the silent abort (4321), which are never shown.
void ReportFailure(int16_t error, int32_t message);

// Copies a length-prefixed string resource ('Estr', 'STR ') into `text`, never past the
// handle's end; false when the handle is null or empty.
bool CopyStringResource(Handle h, Str255 text);

// The error number in decimal, as NumToString writes it.
void ErrorNumberText(int32_t error, Str255 text);
