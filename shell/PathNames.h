// shell/PathNames.h
#pragma once
// Parts of the program's path names (length-prefixed, the separator is the backslash).
#include "toolbox/MacTypes.h"

// The part after the last separator, or the whole path.
void FileNameFromPathName(ConstStr255Param path, Str255 dest);
// The path up to, not including, its last separator, or the whole path.
void DirPathFromFilePath(ConstStr255Param path, Str255 dest);
// The path up to and including its first separator before the last character, or the
// whole path.
void VolFromFilePath(ConstStr255Param path, Str255 dest);

// The volume and the parent directory of an open file; both 0 when the reference is not an
// open file.
void refNumToFInfo(int16_t refNum, int16_t* vRefNum, int32_t* dirID);
