// host/display/sdl/SdlDisplay.cpp
#include "host/display/sdl/SdlDisplay.h"

#include "host/display/sdl/XdndDragOut.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace host {

namespace {

// The alert sound: a tone of kBeepHz for kBeepMs, faded in and out so it does not click,
// then a pause so that beeps in a row are heard apart.
constexpr int kAudioRate = 22050;
constexpr double kBeepHz = 880.0;
constexpr int kBeepMs = 150;
constexpr int kFadeMs = 8;
constexpr int kPauseMs = 60;
// Beeps beyond this much waiting sound are dropped rather than queued without end.
constexpr uint32_t kMaxQueuedBytes = kAudioRate * 2;

// Event Manager modifier bits.
constexpr uint16_t kCmd = 0x0100, kShift = 0x0200, kAlphaLock = 0x0400, kOption = 0x0800, kControl = 0x1000;

struct KeyCode {
    SDL_Scancode scancode;
    uint8_t mac;
};

// Macintosh virtual key codes of the keys of a PC keyboard (US positions).
constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_A, 0x00}, {SDL_SCANCODE_S, 0x01}, {SDL_SCANCODE_D, 0x02}, {SDL_SCANCODE_F, 0x03},
    {SDL_SCANCODE_H, 0x04}, {SDL_SCANCODE_G, 0x05}, {SDL_SCANCODE_Z, 0x06}, {SDL_SCANCODE_X, 0x07},
    {SDL_SCANCODE_C, 0x08}, {SDL_SCANCODE_V, 0x09}, {SDL_SCANCODE_B, 0x0B}, {SDL_SCANCODE_Q, 0x0C},
    {SDL_SCANCODE_W, 0x0D}, {SDL_SCANCODE_E, 0x0E}, {SDL_SCANCODE_R, 0x0F}, {SDL_SCANCODE_Y, 0x10},
    {SDL_SCANCODE_T, 0x11}, {SDL_SCANCODE_1, 0x12}, {SDL_SCANCODE_2, 0x13}, {SDL_SCANCODE_3, 0x14},
    {SDL_SCANCODE_4, 0x15}, {SDL_SCANCODE_6, 0x16}, {SDL_SCANCODE_5, 0x17}, {SDL_SCANCODE_EQUALS, 0x18},
    {SDL_SCANCODE_9, 0x19}, {SDL_SCANCODE_7, 0x1A}, {SDL_SCANCODE_MINUS, 0x1B}, {SDL_SCANCODE_8, 0x1C},
    {SDL_SCANCODE_0, 0x1D}, {SDL_SCANCODE_RIGHTBRACKET, 0x1E}, {SDL_SCANCODE_O, 0x1F}, {SDL_SCANCODE_U, 0x20},
    {SDL_SCANCODE_LEFTBRACKET, 0x21}, {SDL_SCANCODE_I, 0x22}, {SDL_SCANCODE_P, 0x23}, {SDL_SCANCODE_RETURN, 0x24},
    {SDL_SCANCODE_L, 0x25}, {SDL_SCANCODE_J, 0x26}, {SDL_SCANCODE_APOSTROPHE, 0x27}, {SDL_SCANCODE_K, 0x28},
    {SDL_SCANCODE_SEMICOLON, 0x29}, {SDL_SCANCODE_BACKSLASH, 0x2A}, {SDL_SCANCODE_COMMA, 0x2B},
    {SDL_SCANCODE_SLASH, 0x2C}, {SDL_SCANCODE_N, 0x2D}, {SDL_SCANCODE_M, 0x2E}, {SDL_SCANCODE_PERIOD, 0x2F},
    {SDL_SCANCODE_TAB, 0x30}, {SDL_SCANCODE_SPACE, 0x31}, {SDL_SCANCODE_GRAVE, 0x32},
    {SDL_SCANCODE_BACKSPACE, 0x33}, {SDL_SCANCODE_ESCAPE, 0x35}, {SDL_SCANCODE_LGUI, 0x37},
    {SDL_SCANCODE_LSHIFT, 0x38}, {SDL_SCANCODE_RSHIFT, 0x38}, {SDL_SCANCODE_CAPSLOCK, 0x39},
    {SDL_SCANCODE_LALT, 0x3A}, {SDL_SCANCODE_RALT, 0x3A}, {SDL_SCANCODE_LCTRL, 0x37}, {SDL_SCANCODE_RCTRL, 0x37},
    {SDL_SCANCODE_KP_PERIOD, 0x41}, {SDL_SCANCODE_KP_MULTIPLY, 0x43}, {SDL_SCANCODE_KP_PLUS, 0x45},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x47}, {SDL_SCANCODE_KP_DIVIDE, 0x4B}, {SDL_SCANCODE_KP_ENTER, 0x4C},
    {SDL_SCANCODE_KP_MINUS, 0x4E}, {SDL_SCANCODE_KP_EQUALS, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_1, 0x53}, {SDL_SCANCODE_KP_2, 0x54}, {SDL_SCANCODE_KP_3, 0x55}, {SDL_SCANCODE_KP_4, 0x56},
    {SDL_SCANCODE_KP_5, 0x57}, {SDL_SCANCODE_KP_6, 0x58}, {SDL_SCANCODE_KP_7, 0x59}, {SDL_SCANCODE_KP_8, 0x5B},
    {SDL_SCANCODE_KP_9, 0x5C}, {SDL_SCANCODE_F5, 0x60}, {SDL_SCANCODE_F6, 0x61}, {SDL_SCANCODE_F7, 0x62},
    {SDL_SCANCODE_F3, 0x63}, {SDL_SCANCODE_F8, 0x64}, {SDL_SCANCODE_F9, 0x65}, {SDL_SCANCODE_F11, 0x67},
    {SDL_SCANCODE_F13, 0x69}, {SDL_SCANCODE_F10, 0x6D}, {SDL_SCANCODE_F12, 0x6F}, {SDL_SCANCODE_INSERT, 0x72},
    {SDL_SCANCODE_HOME, 0x73}, {SDL_SCANCODE_PAGEUP, 0x74}, {SDL_SCANCODE_DELETE, 0x75}, {SDL_SCANCODE_F4, 0x76},
    {SDL_SCANCODE_END, 0x77}, {SDL_SCANCODE_F2, 0x78}, {SDL_SCANCODE_PAGEDOWN, 0x79}, {SDL_SCANCODE_F1, 0x7A},
    {SDL_SCANCODE_LEFT, 0x7B}, {SDL_SCANCODE_RIGHT, 0x7C}, {SDL_SCANCODE_DOWN, 0x7D}, {SDL_SCANCODE_UP, 0x7E},
};

struct KeyChar {
    SDL_Keycode sym;
    uint8_t ch;
};

// Characters of the keys that type none of their own.
constexpr KeyChar kKeyChars[] = {
    {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x03}, {SDLK_TAB, 0x09}, {SDLK_BACKSPACE, 0x08},
    {SDLK_ESCAPE, 0x1B}, {SDLK_LEFT, 0x1C}, {SDLK_RIGHT, 0x1D}, {SDLK_UP, 0x1E}, {SDLK_DOWN, 0x1F},
    {SDLK_DELETE, 0x7F}, {SDLK_HOME, 0x01}, {SDLK_END, 0x04}, {SDLK_PAGEUP, 0x0B}, {SDLK_PAGEDOWN, 0x0C},
    {SDLK_INSERT, 0x05},
};
constexpr KeyChar kKeypadChars[] = {
    {SDLK_KP_PLUS, '+'}, {SDLK_KP_MINUS, '-'}, {SDLK_KP_MULTIPLY, '*'},
    {SDLK_KP_DIVIDE, '/'}, {SDLK_KP_PERIOD, '.'}, {SDLK_KP_EQUALS, '='},
};
// Function keys type no character: the program tells them apart by their key codes.

// The shifted characters of a US keyboard's punctuation and digit keys.
constexpr char kUnshifted[] = "1234567890-=[]\\;',./`";
constexpr char kShifted[] = "!@#$%^&*()_+{}|:\"<>?~";

}  // namespace

SdlDisplay::~SdlDisplay() { Close(); }

bool SdlDisplay::Open(int width, int height, const std::string& title) {
    Close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error_ = SDL_GetError();
            return false;
        }
        ownsVideo_ = true;
    }
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (window_ != nullptr && renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ != nullptr) {
        // The screen has the frame's size and follows it when the frame is resized; mouse
        // positions come back in screen coordinates.
        SDL_RenderSetLogicalSize(renderer_, width, height);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    }
    if (texture_ == nullptr) {
        error_ = SDL_GetError();
        Close();
        return false;
    }
    width_ = width;
    height_ = height;
    SDL_StartTextInput();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_DROPTEXT, SDL_ENABLE);
    dragOut_ = XdndDragOut::For(window_);
    if (dragOut_ != nullptr) SetOutsideDrags(dragOut_.get());
    return true;
}

void SdlDisplay::Close() {
    if (dragOut_ != nullptr && TheOutsideDrags() == dragOut_.get()) SetOutsideDrags(nullptr);
    dragOut_.reset();
    if (cursor_) SDL_FreeCursor(cursor_);
    cursor_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    if (ownsAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    ownsAudio_ = false;
    audioTried_ = false;
}

uint32_t SdlDisplay::WindowID() const { return window_ ? SDL_GetWindowID(window_) : 0; }

uint8_t SdlDisplay::MacKeyCode(int scancode) {
    for (const KeyCode& k : kKeyCodes)
        if (k.scancode == scancode) return k.mac;
    return 0xFF;
}

uint16_t SdlDisplay::MacModifiers(int sdlMods) {
    uint16_t m = 0;
    if (sdlMods & KMOD_CTRL) m |= kCmd;       // Ctrl on the PC keyboard is the command key
    if (sdlMods & KMOD_SHIFT) m |= kShift;
    if (sdlMods & KMOD_ALT) m |= kOption;
    if (sdlMods & KMOD_CAPS) m |= kAlphaLock;
    return m;
}

uint8_t SdlDisplay::MacCharCode(int keySym, uint16_t modifiers) {
    for (const KeyChar& k : kKeyChars)
        if (k.sym == keySym) return k.ch;
    if (keySym >= SDLK_KP_1 && keySym <= SDLK_KP_9) return static_cast<uint8_t>('1' + (keySym - SDLK_KP_1));
    if (keySym == SDLK_KP_0) return '0';
    // The keypad's operators type their characters, as the main keys do.
    for (const KeyChar& k : kKeypadChars)
        if (k.sym == keySym) return k.ch;
    if (keySym < 0x20 || keySym > 0x7E) return 0;
    char ch = static_cast<char>(keySym);
    const bool shift = (modifiers & kShift) != 0;
    if (std::isalpha(static_cast<unsigned char>(ch))) {
        const bool upper = shift != ((modifiers & kAlphaLock) != 0);
        return static_cast<uint8_t>(upper ? std::toupper(ch) : ch);
    }
    if (shift)
        for (size_t i = 0; kUnshifted[i]; ++i)
            if (kUnshifted[i] == ch) return static_cast<uint8_t>(kShifted[i]);
    return static_cast<uint8_t>(ch);
}

bool SdlDisplay::Convert(const SDL_Event& e, HostEvent& out) {
    out = HostEvent{};
    switch (e.type) {
        case SDL_MOUSEMOTION:
            out.kind = HostEventKind::kMouseMove;
            out.h = static_cast<int16_t>(e.motion.x);
            out.v = static_cast<int16_t>(e.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            out.h = static_cast<int16_t>(e.button.x);
            out.v = static_cast<int16_t>(e.button.y);
            out.modifiers = MacModifiers(SDL_GetModState());
            if (e.button.button == SDL_BUTTON_MIDDLE) {
                out.kind = down ? HostEventKind::kMiddleDown : HostEventKind::kMiddleUp;
            } else {
                // The right button is a control-click, which the program reads as a right click.
                if (e.button.button == SDL_BUTTON_RIGHT) out.modifiers |= kControl;
                out.kind = down ? HostEventKind::kMouseDown : HostEventKind::kMouseUp;
            }
            return true;
        }
        case SDL_MOUSEWHEEL: {
            int x, y;
            SDL_GetMouseState(&x, &y);
            out.kind = HostEventKind::kWheel;
            out.wheelDelta = static_cast<int16_t>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            out.modifiers = MacModifiers(SDL_GetModState());
            out.h = static_cast<int16_t>(x);
            out.v = static_cast<int16_t>(y);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            out.keyCode = MacKeyCode(e.key.keysym.scancode);
            if (out.keyCode == 0xFF) return false;
            out.modifiers = MacModifiers(e.key.keysym.mod);
            out.charCode = MacCharCode(e.key.keysym.sym, out.modifiers);
            out.kind = e.type == SDL_KEYUP ? HostEventKind::kKeyUp
                                           : (e.key.repeat ? HostEventKind::kAutoKey : HostEventKind::kKeyDown);
            if (e.type == SDL_KEYUP) {
                // A key whose text never came (a dead key) goes without a key-down.
                if (keyPending_ && pendingKey_.keyCode == out.keyCode) keyPending_ = false;
                return true;
            }
            // Without the command and option keys, a character key waits for its text.
            if (!(out.modifiers & (kCmd | kOption)) && out.charCode >= 0x20 && out.charCode < 0x7F) {
                pendingKey_ = out;
                keyPending_ = true;
                return false;
            }
            return true;
        }
        case SDL_TEXTINPUT:
            TakeText(e.text.text);
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED && texture_ != nullptr) {
                // The screen is given only when it changed: what was uncovered is shown
                // again from the last one.
                SDL_RenderClear(renderer_);
                SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
                SDL_RenderPresent(renderer_);
                return false;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.kind = HostEventKind::kSuspend;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.kind = HostEventKind::kResume;
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && e.window.data1 > 0 && e.window.data2 > 0) {
                // The desktop grows or shrinks with the frame; the screen is shown 1:1.
                out.kind = HostEventKind::kResize;
                out.h = static_cast<int16_t>(std::min(e.window.data1, 32767));
                out.v = static_cast<int16_t>(std::min(e.window.data2, 32767));
                return true;
            }
            return false;
        case SDL_QUIT:
            out.kind = HostEventKind::kQuit;
            return true;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE:
            return TakeDrop(e, out);
        default:
            return false;
    }
}

// Text and files dropped from other programs: the items of one drop (file names as their
// paths) become one text, one item a line, delivered where the mouse is.
bool SdlDisplay::TakeDrop(const SDL_Event& e, HostEvent& out) {
    if (e.type == SDL_DROPBEGIN) {
        dropping_ = true;
        dropText_.clear();
        dropItems_ = 0;
        return false;
    }
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) {
        if (e.drop.file != nullptr) {
            if (dropItems_++ > 0) dropText_ += '\n';
            dropText_ += e.drop.file;
            SDL_free(e.drop.file);
        }
        // A drop without its begin (older window systems) is delivered at once.
        if (dropping_) return false;
    }
    dropping_ = false;
    if (dropItems_ == 0) return false;
    out.kind = HostEventKind::kDropText;
    out.text = std::move(dropText_);
    dropText_.clear();
    dropItems_ = 0;
    out.modifiers = MacModifiers(SDL_GetModState());
    DropPoint(out);
    return true;
}

// Drop events carry no position: the pointer's, in the screen's coordinates.
void SdlDisplay::DropPoint(HostEvent& out) const {
    if (window_ == nullptr || renderer_ == nullptr) return;
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, gx - wx, gy - wy, &lx, &ly);
    out.h = static_cast<int16_t>(std::lround(lx));
    out.v = static_cast<int16_t>(std::lround(ly));
}

uint32_t SdlDisplay::FrameHandle() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ == nullptr || !SDL_GetWindowWMInfo(window_, &info)) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<uint32_t>(info.info.x11.window);
#endif
    return 0;
}

void SdlDisplay::FocusFrame() {
    if (window_ == nullptr) return;
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
}

void SdlDisplay::SetTextInputPlace(TextPlace place) {
    DisplayBackend::SetTextInputPlace(place);
    if (window_ == nullptr) return;
    SDL_Rect where{place.h, place.v, 1, 16};   // a line of text high
    SDL_SetTextInputRect(&where);
}

void SdlDisplay::SetFrameState(FrameState state) {
    DisplayBackend::SetFrameState(state);
    if (window_ == nullptr) return;
    switch (state) {
    case FrameState::minimized: SDL_MinimizeWindow(window_); break;
    case FrameState::maximized: SDL_MaximizeWindow(window_); break;
    case FrameState::normal: SDL_RestoreWindow(window_); break;
    }
}

void SdlDisplay::Beep() {
    if (!audioTried_) {
        audioTried_ = true;
        if (!SDL_WasInit(SDL_INIT_AUDIO)) {
            if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
            ownsAudio_ = true;
        }
        SDL_AudioSpec want{};
        want.freq = kAudioRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        SDL_AudioSpec have{};
        audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audio_ == 0) return;
        SDL_PauseAudioDevice(audio_, 0);
    }
    if (audio_ == 0 || SDL_GetQueuedAudioSize(audio_) > kMaxQueuedBytes) return;
    const int tone = kAudioRate * kBeepMs / 1000;
    const int fade = kAudioRate * kFadeMs / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(tone + kAudioRate * kPauseMs / 1000), 0);
    for (int i = 0; i < tone; ++i) {
        const double edge = std::min({1.0, double(i) / fade, double(tone - i) / fade});
        samples[static_cast<size_t>(i)] =
            static_cast<int16_t>(8000.0 * edge * std::sin(2.0 * M_PI * kBeepHz * i / kAudioRate));
    }
    SDL_QueueAudio(audio_, samples.data(), static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
}

uint32_t SdlDisplay::QueuedAudio() const { return audio_ != 0 ? SDL_GetQueuedAudioSize(audio_) : 0; }

// Each character of the text becomes a key event: the first with the key that typed it,
// the rest (from an input method) without a key.
void SdlDisplay::TakeText(const char* utf8) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p != 0) {
        uint32_t c = *p;
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        c &= extra == 0 ? 0x7F : (0x3F >> extra);
        ++p;
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i, ++p) c = c << 6 | (*p & 0x3F);
        HostEvent key;
        if (keyPending_) {
            key = pendingKey_;
            keyPending_ = false;
        } else {
            key.kind = HostEventKind::kKeyDown;
            key.modifiers = MacModifiers(SDL_GetModState());
        }
        key.codePoint = c;
        key.charCode = 0;
        ready_.push_back(key);
    }
}

bool SdlDisplay::NextEvent(HostEvent& event) {
    SDL_Event e;
    while (ready_.empty() && SDL_PollEvent(&e)) {
        if (Convert(e, event)) {
            if (ready_.empty()) return true;
            ready_.push_back(event);
        }
    }
    if (ready_.empty()) return false;
    event = ready_.front();
    ready_.pop_front();
    return true;
}

void SdlDisplay::WaitForEvent(uint32_t milliseconds) { SDL_WaitEventTimeout(nullptr, static_cast<int>(milliseconds)); }

// SDL waits on its X connection alone; with another descriptor both are watched by poll.
// Whatever X sent before is taken into SDL's queue first, so that poll sees only new input.
void SdlDisplay::WaitForEventOr(int descriptor, uint32_t milliseconds) {
    SDL_PumpEvents();
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) return;
    int xConnection = -1;
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window_ != nullptr && SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
        xConnection = ConnectionNumber(info.info.x11.display);
#endif
    if (xConnection < 0) {
        // No descriptor for the display: look at both every few milliseconds.
        WaitForEvent(std::min<uint32_t>(milliseconds, 10));
        return;
    }
    pollfd watched[2] = {{xConnection, POLLIN, 0}, {descriptor, POLLIN, 0}};
    poll(watched, 2, static_cast<int>(milliseconds));
    SDL_PumpEvents();
}

void SdlDisplay::Present(const uint32_t* pixels, int width, int height) {
    if (texture_ == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    if (width != width_ || height != height_) {
        // The screen took the frame's new size.
        SDL_Texture* resized =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (resized == nullptr) return;
        SDL_DestroyTexture(texture_);
        texture_ = resized;
        width_ = width;
        height_ = height;
        SDL_RenderSetLogicalSize(renderer_, width, height);
    }
    SDL_UpdateTexture(texture_, nullptr, pixels, width * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool SdlDisplay::ReadShown(std::vector<uint32_t>& out) {
    if (renderer_ == nullptr) return false;
    out.assign(static_cast<size_t>(width_) * height_, 0);
    // What was presented last is drawn again and read before it is shown, since a shown
    // buffer's contents are not kept by every renderer.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_Rect all{0, 0, width_, height_};
    return SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGB888, out.data(), width_ * 4) == 0;
}

// The Toolbox's cursor bits mean what SDL's do: data 1 black, mask 1 and data 0 white,
// both 0 transparent, data 1 without mask inverted.
void SdlDisplay::SetCursorImage(const CursorImage& cursor) {
    if (window_ == nullptr) return;
    SDL_Cursor* made = SDL_CreateCursor(cursor.data, cursor.mask, 16, 16, cursor.hotH, cursor.hotV);
    if (made != nullptr) {
        SDL_SetCursor(made);
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = made;
    }
    SDL_ShowCursor(cursor.visible ? SDL_ENABLE : SDL_DISABLE);
}

std::string SdlDisplay::ClipboardText() {
    char* text = SDL_GetClipboardText();
    std::string s = text ? text : "";
    SDL_free(text);
    return s;
}

void SdlDisplay::SetClipboardText(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

}  // namespace host
