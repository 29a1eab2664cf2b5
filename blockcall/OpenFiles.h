// blockcall/OpenFiles.h
#pragma once
// The table of the files that block code has open: a name and a file reference per
// entry, the reference 0 marking a free entry.
#include "toolbox/MacTypes.h"

constexpr int kOpenFileEntries = 201;

extern Str255 FileNameList[kOpenFileEntries];
extern int16_t refNumList[kOpenFileEntries];

// The reference of the file that block code has open under the file name of `path`
// (compared case-sensitively), or 0.
int16_t FindOpenFile(ConstStr255Param path);
