// host/display/HeadlessDisplay.h
#pragma once
// The display without a screen: input is a script of host events that tests post, the
// clipboard is a string, and presenting the screen only counts (tests read the pixels
// from QuickDraw's screen directly).
#include <deque>

#include "host/display/DisplayBackend.h"

namespace host {

class HeadlessDisplay : public DisplayBackend {
public:
    bool NextEvent(HostEvent& event) override;
    void WaitForEvent(uint32_t milliseconds) override;
    bool Live() const override { return false; }
    void Present(const uint32_t* pixels, int width, int height) override;
    void SetCursorImage(const CursorImage& cursor) override { cursor_ = cursor; ++cursorChanges_; }
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& utf8) override;

    // The script.
    void Post(const HostEvent& event);
    void PostMouseDown(int16_t h, int16_t v, uint16_t modifiers = 0);
    void PostMouseUp(int16_t h, int16_t v, uint16_t modifiers = 0);
    void PostMouseMove(int16_t h, int16_t v);
    // Down at one point, moved there in `steps` steps, up at the other.
    void PostDrag(int16_t fromH, int16_t fromV, int16_t toH, int16_t toV, int steps = 4);
    void PostClick(int16_t h, int16_t v, uint16_t modifiers = 0);
    void PostKey(uint8_t keyCode, uint8_t charCode, uint16_t modifiers = 0);   // down and up
    // Text (UTF-8) that another program drops at h, v.
    void PostDropText(int16_t h, int16_t v, const std::string& utf8);
    // `count` polls that find nothing new, as time passing with the button held.
    void PostPause(int count);
    size_t Pending() const { return script_.size(); }
    void Clear() { script_.clear(); }

    int PresentCount() const { return presents_; }
    const CursorImage& Cursor() const { return cursor_; }
    int CursorChanges() const { return cursorChanges_; }

private:
    std::deque<HostEvent> script_;
    std::string clipboard_;
    int presents_ = 0;
    CursorImage cursor_;
    int cursorChanges_ = 0;
};

// The headless backend the toolbox uses when no other is installed.
HeadlessDisplay& Headless();

}  // namespace host
