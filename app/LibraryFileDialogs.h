// app/LibraryFileDialogs.h
#pragma once
// The file dialogs of the library commands: the open dialog for a library, under a small
// dialog that says which library is wanted, and the save dialog for a new library. Both
// start in the library folder of the preferences, else in the libraries folder beside the
// program.
#include "toolbox/MacTypes.h"

// The prompt dialog `dialogID` (510 open a library, 508 find a block's library, 518 the
// same while a model is read) showing `message`, and the open dialog listing library
// files: true with the chosen file's volume, folder and name.
Boolean ChooseLibraryFileInDialog(int16_t dialogID, ConstStr255Param message, int16_t* vRefNum, int32_t* dirID,
                                  Str255 fileName);
// The save dialog of New Library with `prompt` and `defaultName`: true with the place and
// name.
Boolean ChooseNewLibraryFileInDialog(ConstStr255Param prompt, ConstStr255Param defaultName, int16_t* vRefNum,
                                     int32_t* dirID, Str255 fileName);
