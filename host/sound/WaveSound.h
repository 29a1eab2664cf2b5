// host/sound/WaveSound.h
#pragma once
// Wave files played through SDL audio. A play returns at once; a sound still playing is
// cut off by the next one.
#include <string>

// True when the file was read as a wave file and started playing; false for a missing
// or unreadable file, or when the machine has no audio output.
bool PlayWaveFile(const std::string& path);
// Stops any sound and closes the audio output.
void StopWaveSound();
