// model/files/ModelConversion.h
#pragma once
// Opening a model file older than version 2800 converts it: the model is renamed so that
// the converted model does not overwrite the old file, and the user is told the old
// major version.
#include "toolbox/MacTypes.h"

// The first version that opens without conversion.
constexpr int16_t kFirstUnconvertedVersion = 2800;

// True when a read of a file of `version` converts it: the caller passed a name and no
// position target (an insert reads without converting).
bool NeedsConversion(int16_t version, bool hasName, bool hasPositionTarget);

// The name of the converted model: a name ending in ".mok" (the extension's letters in any
// case) gets the suffix before the extension; any other name gets the suffix at its end.
// The name is cut first so that the whole result fits 255 characters.
void MakeConvertedName(Str255 name, ConstStr255Param suffix);

// The old major version shown in the conversion alert: "2" below 2100, "3" below 2600,
// otherwise "4".
char OldMajorVersion(int16_t version);
