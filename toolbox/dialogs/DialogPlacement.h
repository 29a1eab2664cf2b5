// toolbox/dialogs/DialogPlacement.h
#pragma once

#include "toolbox/dialogs/Dialogs.h"

// Moves a built dialog to `where` and shows it in front. {-1, -1} puts it where the
// program's own modal dialogs go: centred across the screen, a third of the way down,
// clear of the menu bar.
void ShowDialogAt(DialogPtr dialog, Point where);
