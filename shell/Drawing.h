// shell/Drawing.h
#pragma once
// Small drawing helpers shared by the program's views.
#include "framework/core/LongCoords.h"
#include "toolbox/MacTypes.h"

// Greys out a rectangle: its 16-bit form painted with the grey pattern in the mode that
// clears the pattern's bits (patBic); the pen is reset afterwards.
void myGrayOut(const LongRect* r);
// Erases a rectangle with the port's background.
void EraseRectKorvan(const Rect* r);

// The zoom animation of a window opening from `from` to `to` (or closing, from `to` back
// towards `from`): four steps of a trail of three grey frames drawn by inversion, one
// tick apart; the screen is as it was afterwards.
void ZoomRect(const Rect* from, const Rect* to, Boolean opening);
// The system font, plain, size 12 in the current port, and size 12 in the text record
// when one is given. The first argument is not used.
struct TERec;
void SetKorvanDialogFont(int16_t unused, TERec** textRecord);
