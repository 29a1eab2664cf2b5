// toolbox/printing/PrintDialogWindows.h
#pragma once
// The page setup and job dialogs on the screen, from 'DLOG' -8192 and -8191 of the open
// resource files. Each answers false, leaving the answer alone, when its dialog cannot
// be made; otherwise it fills the answer with the user's choice.
#include "toolbox/printing/PrintDialogs.h"

namespace printing {

constexpr int16_t kStyleDialogID = -8192;
constexpr int16_t kJobDialogID = -8191;

bool RunStyleDialog(PrStyleAnswer* answer);
bool RunJobDialog(PrJobAnswer* answer);

}  // namespace printing
