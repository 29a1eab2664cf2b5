// runtime/dialogs/DialogWindowFunctions.h
#pragma once
// Block code and block dialog windows: opening and closing a dialog, making it modal,
// hiding or disabling an item of the running block's open dialog, and asking whether an
// item is visible. Block numbers are those of block code (from 0); item names compare
// without regard to case.
#include <cstdint>

// Slot 117: opens the running block's dialog.
void openDialogBox();
// Slot 1185: opens block n's dialog; a failure while it opens is not passed on, and
// the running block's call state is kept across the block code the opening runs.
void OpenBlockDialogBox(int32_t block);
// Slot 1467: opens block n's dialog at the tab that holds item `name`, and each edit
// field of the item becomes the keyboard target with its text selected.
void OpenAndSelectDialogItem(int32_t block, unsigned char* name);
// Slot 125: closes the running block's dialog, except while the block handles the
// opening or closing of its dialog.
void closeDialogBox();
// Slot 1186: closes block n's dialog.
void CloseBlockDialogBox(int32_t block);
// Hides or shows (what 0), disables or enables (what 1) the item of the running block's
// open dialog; -1 when no item has the name, else 0.
int32_t AffectDialogItem(unsigned char* name, int32_t on, int32_t what);
// Slot 1233.
void KvHideDialogItem(unsigned char* name, int32_t hide);
// Slot 1326.
void DisableDialogItem(unsigned char* name, int32_t disable);
// Slot 1399: block n's open dialog becomes modal (non-zero) or modeless.
void MakeDialogModal(int32_t block, int32_t modal);
// Slot 1523: 1 when the item's pane in block n's open dialog is truly visible (or, with
// `inClones`, one of its clones); 0 otherwise. A name that is no item is a run-time error.
int32_t DialogItemVisible(int32_t block, unsigned char* name, int32_t inClones);
