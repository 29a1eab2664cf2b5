// host/sound/WaveSound.cpp
#include "host/sound/WaveSound.h"

#include <SDL.h>

namespace {

// Keeps one SDL output device open between plays, with the format it was opened for, and queues
// each file's samples on it.
SDL_AudioDeviceID sDevice = 0;
SDL_AudioSpec sOutputFormat{};

}  // namespace

bool PlayWaveFile(const std::string& path) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(path.c_str(), &format, &samples, &length) == nullptr) return false;
    // A sound of another format needs an output opened for it.
    if (sDevice != 0 && (format.freq != sOutputFormat.freq || format.format != sOutputFormat.format || format.channels != sOutputFormat.channels)) {
        SDL_CloseAudioDevice(sDevice);
        sDevice = 0;
    }
    if (sDevice == 0) {
        // With no format changes allowed, SDL converts for the hardware itself and sOutputFormat
        // stays the file's format, which the comparison above relies on.
        sDevice = SDL_OpenAudioDevice(nullptr, 0, &format, &sOutputFormat, 0);
        if (sDevice == 0) {
            SDL_FreeWAV(samples);
            return false;
        }
    }
    SDL_ClearQueuedAudio(sDevice);
    const bool queued = SDL_QueueAudio(sDevice, samples, length) == 0;
    // SDL_QueueAudio has copied the samples.
    SDL_FreeWAV(samples);
    // A newly opened device starts paused.
    if (queued) SDL_PauseAudioDevice(sDevice, 0);
    return queued;
}

void StopWaveSound() {
    if (sDevice == 0) return;
    SDL_CloseAudioDevice(sDevice);
    sDevice = 0;
}
