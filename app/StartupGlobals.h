// app/StartupGlobals.h
#pragma once
// The process-wide state that the application object's start-up sets before anything
// else runs, each group in the order the start-up needs it.

// Floating-point exceptions stay masked: block code and the numeric library expect
// infinities and not-a-numbers, never a trap.
void MaskFloatingPointExceptions();
// The program's resource file and folders: the extensions' resource chain starts at the
// program's file, the open dialog's last folder starts at the program's folder, and the
// libraries folder beside the program is found by its name (0 when there is none).
void SetProgramFolders();
// Texts read once from the program's resource file.
void SetStartupTexts();
// The default font settings of new text and the region the dialogs' text items cover.
void SetTextDefaults();
