// testsupport/SdlInput.h
#pragma once
// For tests on the real display: scripted mouse input posted to the program's frame, as
// SDL delivers it from a user.
#include <SDL.h>

#include <cctype>
#include <cstring>
#include <string>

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

// A click at (h, v) as a person gives it: the pointer moves there, presses and lets go.
inline void PushClick(host::SdlDisplay& frame, int h, int v) {
    PushMouse(frame, SDL_MOUSEMOTION, h, v);
    PushMouse(frame, SDL_MOUSEBUTTONDOWN, h, v);
    PushMouse(frame, SDL_MOUSEBUTTONUP, h, v);
}

// Pressed at (fromH, fromV), moved in `steps` even steps as a hand moves, let go at
// (toH, toV).
inline void PushDrag(host::SdlDisplay& frame, int fromH, int fromV, int toH, int toV, int steps) {
    PushMouse(frame, SDL_MOUSEMOTION, fromH, fromV);
    PushMouse(frame, SDL_MOUSEBUTTONDOWN, fromH, fromV);
    for (int k = 1; k <= steps; ++k)
        PushMouse(frame, SDL_MOUSEMOTION, fromH + (toH - fromH) * k / steps, fromV + (toV - fromV) * k / steps);
    PushMouse(frame, SDL_MOUSEBUTTONUP, toH, toV);
}

// Posts a key pressed and released, with the modifiers held (KMOD_CTRL and such); a key
// that types a character also brings the text SDL delivers for it.
inline void PushKey(host::SdlDisplay& frame, SDL_Scancode code, SDL_Keycode sym, const char* text = nullptr,
                    Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = frame.WindowID();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (text != nullptr) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        t.text.windowID = frame.WindowID();
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        SDL_PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

// Types plain text (letters, digits, punctuation), one key per character, as a person types
// it on a US keyboard: capitals and the shifted punctuation with Shift pressed before the key
// and let go after it.
inline void PushText(host::SdlDisplay& frame, const std::string& text) {
    static constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";
    static constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (char c : text) {
        const char one[2] = {c, 0};
        char base = c;
        bool shift = std::isupper(static_cast<unsigned char>(c)) != 0;
        if (shift) base = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (const char* s = std::strchr(kShifted, c); s != nullptr && c != 0) {
            base = kUnshifted[s - kShifted];
            shift = true;
        }
        const SDL_Keycode sym = static_cast<unsigned char>(base);
        SDL_Scancode code = SDL_GetScancodeFromKey(sym);
        if (code == SDL_SCANCODE_UNKNOWN) code = SDL_SCANCODE_SLASH;
        if (shift) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = frame.WindowID();
            e.key.state = SDL_PRESSED;
            e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
            e.key.keysym.sym = SDLK_LSHIFT;
            e.key.keysym.mod = KMOD_LSHIFT;
            SDL_PushEvent(&e);
            PushKey(frame, code, sym, one, KMOD_LSHIFT);
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            e.key.keysym.mod = KMOD_NONE;
            SDL_PushEvent(&e);
        } else {
            PushKey(frame, code, sym, one);
        }
    }
}

}  // namespace testsupport
