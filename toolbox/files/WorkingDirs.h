// toolbox/files/WorkingDirs.h
#pragma once
// The table of working directories behind OpenWD, CloseWD and GetWDInfo.
#include "toolbox/MacTypes.h"

// True when wdRefNum is an open working directory; gives its folder's dirID.
bool WorkingDirDirID(int16_t wdRefNum, int32_t* dirID);
