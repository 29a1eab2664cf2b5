// shell/sound/Sounds.h
#pragma once
// Wave files of the extensions folder played by name, for block code and the crack
// effect. The play returns at once; a new sound cuts off the one still playing.
#include <string>

#include "toolbox/MacTypes.h"

// The file a sound name plays: the name as it is when it ends in ".wav" (any case),
// else the name with ".wav" appended, cut to 255 characters.
std::string SoundFileName(ConstStr255Param name);
// True when the sound started. The caller's name is not changed.
Byte winPlaySound(ConstStr255Param name);
