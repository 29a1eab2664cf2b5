// runtime/sound/SoundFunctions.h
#pragma once
// Block code plays wave files of the Extensions folder by name, and cracks the screen.
#include <cstdint>

// Run-time error of a sound that could not be played.
constexpr int16_t kErrSoundNotPlayed = 131;

// Slot 185: 0 when the sound started; otherwise run-time error 131 is posted and 1 is
// answered. The caller's name is not changed.
int32_t PlaySound(const unsigned char* name);
// Slot 1177: a thick black crack runs across the desktop, with a cracking sound at every
// turn; it stays until the windows under it are redrawn.
void __CrackTheMonitor();
