// host/display/DisplayBackend.h
#pragma once
// The one interface between the toolbox and the display: where input comes from and where
// the screen's pixels go. The Event Manager reads host events from the current backend
// one at a time; the screen is handed over whole whenever the toolbox wants it shown.
// Key codes are the Macintosh virtual key codes and modifiers the Event Manager's bits, so
// each backend converts at its own edge.
#include <cstdint>
#include <string>

namespace host {

enum class HostEventKind : uint8_t {
    kMouseDown,
    kMouseUp,
    kMouseMove,
    kKeyDown,
    kAutoKey,            // a key held down repeating
    kKeyUp,
    kWheel,              // wheel turned: wheelDelta lines, positive away from the user
    kMiddleDown,         // the wheel pressed
    kMiddleUp,
    kSuspend,            // the frame lost the input focus
    kResume,             // the frame got it back
    kQuit,               // the frame's close box
    kNothing,            // a scripted pause: nothing happens, the button stays as it was
    kDropText,           // another program dropped text (or files, as their paths, one a
                         // line) on the frame at h, v: the text in UTF-8
    kResize,             // the frame was resized: h and v are its new width and height
};

struct HostEvent {
    HostEventKind kind = HostEventKind::kNothing;
    int16_t h = 0;                  // the mouse, in screen coordinates
    int16_t v = 0;
    uint8_t keyCode = 0;            // Macintosh virtual key code
    uint8_t charCode = 0;           // Mac Roman character, 0 for keys without one
    uint32_t codePoint = 0;         // the character typed, as Unicode, when the host gave one;
                                    // it takes the place of charCode
    uint16_t modifiers = 0;         // cmdKey 0x100, shiftKey 0x200, optionKey 0x800, controlKey 0x1000
    int16_t wheelDelta = 0;
    std::string text = {};          // kDropText: what was dropped, UTF-8
};

// The cursor to show: 16 rows of 16 pixels, each row two bytes, leftmost pixel in the high
// bit of the first byte. Mask 1: the data bit (1 black, 0 white); mask 0: data 1 inverts
// what lies under it, data 0 leaves it.
struct CursorImage {
    uint8_t data[32] = {};
    uint8_t mask[32] = {};
    int16_t hotH = 0;
    int16_t hotV = 0;
    bool visible = true;
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // The next input event when one is ready; false when there is none now.
    virtual bool NextEvent(HostEvent& event) = 0;
    // Waits until input may be ready, at most `milliseconds`.
    virtual void WaitForEvent(uint32_t milliseconds) = 0;
    // The same wait, which also ends when `descriptor` (another connection the program
    // serves, such as the session bus) has something to read. A backend whose input comes
    // through no descriptor waits on that one alone.
    virtual void WaitForEventOr(int descriptor, uint32_t milliseconds);
    // False when no input can come any more but what NextEvent still holds (a script
    // played to its end): a button still held is then taken as released.
    virtual bool Live() const = 0;
    // Shows the screen's pixels (0x00RRGGBB rows, width * 4 bytes apart).
    virtual void Present(const uint32_t* pixels, int width, int height) = 0;
    // Shows the cursor over the frame (or hides it).
    virtual void SetCursorImage(const CursorImage& cursor) = 0;
    // The host clipboard as UTF-8 text.
    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& utf8) = 0;
    // Sounds the alert sound; a display without sound stays silent.
    virtual void Beep() {}

    // The frame window as the desktop's window system names it (an X11 window id); 0
    // without a frame.
    virtual uint32_t FrameHandle() const { return 0; }
    // The frame minimised or maximised (restored from either as the desktop's own
    // buttons do); a display without a frame only remembers what it was asked.
    enum class FrameState { normal, minimized, maximized };
    virtual void SetFrameState(FrameState state) { frameState_ = state; }
    FrameState GetFrameState() const { return frameState_; }
    // The frame takes the keyboard and comes to the front; a display without a frame has
    // nothing to focus.
    virtual void FocusFrame() {}
    // Where text is typed now, in screen coordinates: the input method's composition
    // window opens there. A display without an input method only remembers it.
    struct TextPlace {
        int16_t h = 0;
        int16_t v = 0;
    };
    virtual void SetTextInputPlace(TextPlace place) { textPlace_ = place; }
    TextPlace GetTextInputPlace() const { return textPlace_; }

protected:
    FrameState frameState_ = FrameState::normal;
    TextPlace textPlace_;
};

// The current backend: the headless one until another is installed.
DisplayBackend& Display();
// Installs a backend (null goes back to the headless one); answers the previous one.
DisplayBackend* SetDisplay(DisplayBackend* backend);

}  // namespace host
