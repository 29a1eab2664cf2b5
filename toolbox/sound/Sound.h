// toolbox/sound/Sound.h
#pragma once
// The alert sound.
#include "toolbox/MacTypes.h"

// Sounds the alert sound once; the duration (in ticks) is accepted and not used.
void SysBeep(int16_t duration);

// How many alert sounds the program has made so far; tests compare it before and after.
int32_t SysBeepCount();
