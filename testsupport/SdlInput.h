// testsupport/SdlInput.h
#pragma once
// For tests on the real display: scripted mouse input posted to the program's frame, as
// SDL delivers it from a user.
#include <SDL.h>

#include "host/display/sdl/SdlDisplay.h"

namespace testsupport {

// Posts a mouse motion, or a left-button press or release, at (h, v) in the frame.
inline void PushMouse(host::SdlDisplay& frame, Uint32 type, int h, int v) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = frame.WindowID();
        e.motion.x = h;
        e.motion.y = v;
        e.motion.state = 0;
    } else {
        e.button.windowID = frame.WindowID();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = h;
        e.button.y = v;
    }
    SDL_PushEvent(&e);
}

}  // namespace testsupport
