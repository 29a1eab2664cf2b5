// shell/PreferenceGlobals.h
#pragma once
// The user's settings that code all over the program reads as globals. The preferences
// (Preferences.h) own them: they are defined there and refreshed from the record at
// start-up and whenever the record changes.
#include <cstdint>

#include "toolbox/MacTypes.h"

// Numbers are written with gDecimalPt in place of '.' while gEuropean is set.
extern bool gEuropean;
extern unsigned char gDecimalPt;
// Debugging messages of block code are shown.
extern Boolean gShowDebugMsg;
// Copies of three option flags of the record.
extern Boolean gRightAngle;
extern Boolean gBitBlocks;
extern Boolean gStructWind;
// A missing library is searched for without asking.
extern Boolean gAutoSearch;
// The folder in which libraries are looked for: a host path (UTF-8), empty for none.
extern Str255 gLibPath;
// The number of this installation, and its decimal text.
extern int32_t gKorvanUserNumber;
extern Str255 gKorvanUserNumberStr;
