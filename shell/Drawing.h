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
