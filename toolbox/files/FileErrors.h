// toolbox/files/FileErrors.h
#pragma once
// The File Manager's result codes for the host's errno values.
#include "toolbox/MacTypes.h"

// notFound is what ENOENT and ENOTDIR mean at the call site: fnfErr when the item itself
// is missing, dirNFErr when a folder on the way is.
OSErr MacErrorFromErrno(int err, OSErr notFound = fnfErr);
