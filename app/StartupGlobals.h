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
// Texts read once from the program's resource file: the wait text, the main help file
// (item 10 of list 600; "htm" or "chm" at its end makes it the HTML kind) and the five
// web links of the Help menu (list 611).
void SetStartupTexts();

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"
extern Str255 gUrl1, gUrl2, gUrl3, gUrl4, gUrl5;
extern Str255 gMainHelpExtension;
// The default font settings of new text and the region the dialogs' text items cover.
void SetTextDefaults();

// The 14 colours of the older colour commands: the first 14 entries of 'clut' 1000 (a
// missing table is the resource failure).
extern RGBColor gColors[14];
void LoadDrawingColours();
