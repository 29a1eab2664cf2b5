// host/display/sdl/SdlDisplay.h
#pragma once
// The display in a real window: one resizable SDL2 window (the frame) showing the screen's
// pixels scaled to fit, keyboard with key repeat, mouse, wheel and the clipboard. Under
// X11, or Xvfb where there is no display.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "host/display/DisplayBackend.h"
#include "host/display/OutsideDrag.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
union SDL_Event;

namespace host {

class SdlDisplay : public DisplayBackend {
public:
    ~SdlDisplay() override;
    // Opens the frame for a screen of the given size; false (with Error()) when SDL
    // cannot make it.
    bool Open(int width, int height, const std::string& title);
    void Close();
    const std::string& Error() const { return error_; }
    // The window's id, for events addressed to it.
    uint32_t WindowID() const;

    bool NextEvent(HostEvent& event) override;
    void WaitForEvent(uint32_t milliseconds) override;
    void WaitForEventOr(int descriptor, uint32_t milliseconds) override;
    bool Live() const override { return true; }
    void Present(const uint32_t* pixels, int width, int height) override;
    void SetCursorImage(const CursorImage& cursor) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;
    // A short tone on the default audio device, opened at the first beep; silent when no
    // device opens.
    void Beep() override;
    uint32_t FrameHandle() const override;
    void SetFrameState(FrameState state) override;
    void FocusFrame() override;
    // SDL_SetTextInputRect: the input method's window opens below the place.
    void SetTextInputPlace(TextPlace place) override;
    // Whether an audio device is open, and how many bytes of sound wait to be played.
    bool AudioOpen() const { return audio_ != 0; }
    uint32_t QueuedAudio() const;

    // The pixels the frame shows now (0x00RRGGBB, the screen's size), read back from the
    // renderer; false when there is no frame.
    bool ReadShown(std::vector<uint32_t>& out);

    // Mac virtual key code and character of an SDL key (scancode and key symbol) with the
    // Event Manager's modifiers; exposed for tests.
    static uint8_t MacKeyCode(int scancode);
    static uint8_t MacCharCode(int keySym, uint16_t modifiers);
    static uint16_t MacModifiers(int sdlMods);

private:
    bool Convert(const SDL_Event& e, HostEvent& out);
    void TakeText(const char* utf8);
    bool TakeDrop(const SDL_Event& e, HostEvent& out);
    void DropPoint(HostEvent& out) const;

    // A key that types text waits for the text the window system makes of it, so that the
    // keyboard's layout decides the character.
    bool keyPending_ = false;
    HostEvent pendingKey_;
    std::deque<HostEvent> ready_;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    SDL_Cursor* cursor_ = nullptr;
    bool ownsVideo_ = false;
    // Items of one drop (between its begin and complete), one a line.
    bool dropping_ = false;
    std::string dropText_;
    int dropItems_ = 0;
    // Drags out of the frame to other programs, where the window system has them.
    std::unique_ptr<OutsideDrags> dragOut_;
    uint32_t audio_ = 0;            // the audio device, 0 while none is open
    bool audioTried_ = false;
    bool ownsAudio_ = false;
    std::string error_;
};

}  // namespace host
