// app/WinOpenMok.h
#pragma once
// Opening a model by name: the default model of the preferences, or one that a script
// names.
#include <string>

#include "toolbox/MacTypes.h"

// The host path of the model named `name`: a name without a folder lies in the
// program's folder (gAppPath); any other stays as it is.
std::string ModelPathOf(ConstStr255Param name);

// Opens the model named `name` (see ModelPathOf) as a document in a window; 0. A model
// that cannot be read has been reported.
int16_t WinOpenMok(ConstStr255Param name);
