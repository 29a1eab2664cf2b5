// shell/ResourceNames.h
#pragma once
// Checks of the resource names in a file.
#include "toolbox/MacTypes.h"

// True when two of the first 200 resources of `type` in resource file `file` have names
// that are equal, ignoring case and diacritical marks. The resources are not loaded; the
// program's resource file is current afterwards.
Boolean DuplicateResources(ResType type, int16_t file);
