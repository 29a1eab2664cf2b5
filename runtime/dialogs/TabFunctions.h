// runtime/dialogs/TabFunctions.h
#pragma once
// Block code and the tabs of block dialogs: opening a dialog at a named tab, the tab of
// a dialog variable, the current tab's name, disabling a tab and choosing the tab a
// dialog opens on. Block numbers are those of block code (from 0); tab names compare
// without regard to case; string results go into `result`, which is answered.
#include <cstdint>

#include "toolbox/MacTypes.h"

// Slot 1287: the block's current tab becomes the named one (0 when it has none), then
// its dialog opens.
void OpenDialogBoxToTabName(unsigned char* tabName, int32_t block);
// Slot 1288: the name of the tab holding the item whose message name is `name`; empty
// when the block, its type or the item is missing.
unsigned char* VariableNameToTabName(unsigned char* result, unsigned char* name, int32_t block);
// Slot 1289: the name of the block's current tab; empty when there is no such block.
unsigned char* GetCurrentTabName(unsigned char* result, int32_t block);
// Slot 1290: for the block whose code runs, disables (or enables) the named tab of its
// open dialog.
void DisableTabName(unsigned char* tabName, int32_t disable);
// Slot 1319: the tab the block's dialog opens on next.
void SetDefaultTabName(unsigned char* tabName, int32_t block);
