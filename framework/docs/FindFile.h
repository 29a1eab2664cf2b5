// framework/docs/FindFile.h
#pragma once
// A file looked for by name in a whole folder tree: values files of sensitivity settings
// and library files that are not where a model recorded them.
#include "toolbox/MacTypes.h"

// The folder of the tree below (vRefNum, dirID) that holds a file named `name`, searched
// depth first (each subfolder completely before the next entry of its parent); 0 when
// none does. Symbolic links are not followed, no folder is searched twice, and the
// search goes at most 64 folders deep. A command-period waiting in the event queue ends
// the search with the silent failure 1.
int32_t FindFileInVol(ConstStr255Param name, int16_t vRefNum, int32_t dirID);
