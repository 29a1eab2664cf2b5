// host/display/HeadlessDisplay.cpp
#include "host/display/HeadlessDisplay.h"

#include <poll.h>

namespace host {

namespace {
// Holds the installed backend and stands in for a real display from memory. The posting methods
// append host events to one queue and NextEvent takes them off its front, so a test's input comes
// out in the order it was posted.
DisplayBackend* gCurrent = nullptr;
}

HeadlessDisplay& Headless() {
    static HeadlessDisplay display;
    return display;
}

DisplayBackend& Display() { return gCurrent ? *gCurrent : Headless(); }

// The pointer is not owned: the backend must outlive its installation. A null answer means the
// headless one was current, and passing that null back restores it.
DisplayBackend* SetDisplay(DisplayBackend* backend) {
    DisplayBackend* previous = gCurrent;
    gCurrent = backend;
    return previous;
}

bool HeadlessDisplay::NextEvent(HostEvent& event) {
    if (script_.empty()) return false;
    event = script_.front();
    script_.pop_front();
    return true;
}

// Nothing can arrive while waiting: the script is all there is.
void HeadlessDisplay::WaitForEvent(uint32_t) {}

// The result of poll is dropped, so a timeout, a signal and readable data all return alike; the
// caller must check the descriptor itself.
void DisplayBackend::WaitForEventOr(int descriptor, uint32_t milliseconds) {
    pollfd watched{descriptor, POLLIN, 0};
    poll(&watched, 1, static_cast<int>(milliseconds));
}

void HeadlessDisplay::Present(const uint32_t*, int, int) { ++presents_; }

std::string HeadlessDisplay::ClipboardText() { return clipboard_; }
void HeadlessDisplay::SetClipboardText(const std::string& utf8) { clipboard_ = utf8; }

void HeadlessDisplay::Post(const HostEvent& event) { script_.push_back(event); }

void HeadlessDisplay::PostDropText(int16_t h, int16_t v, const std::string& utf8) {
    HostEvent e;
    e.kind = HostEventKind::kDropText;
    e.h = h;
    e.v = v;
    e.text = utf8;
    script_.push_back(e);
}

void HeadlessDisplay::PostMouseDown(int16_t h, int16_t v, uint16_t modifiers) {
    HostEvent e;
    e.kind = HostEventKind::kMouseDown;
    e.h = h;
    e.v = v;
    e.modifiers = modifiers;
    Post(e);
}

void HeadlessDisplay::PostMouseUp(int16_t h, int16_t v, uint16_t modifiers) {
    HostEvent e;
    e.kind = HostEventKind::kMouseUp;
    e.h = h;
    e.v = v;
    e.modifiers = modifiers;
    Post(e);
}

void HeadlessDisplay::PostMouseMove(int16_t h, int16_t v) {
    HostEvent e;
    e.kind = HostEventKind::kMouseMove;
    e.h = h;
    e.v = v;
    Post(e);
}

void HeadlessDisplay::PostDrag(int16_t fromH, int16_t fromV, int16_t toH, int16_t toV, int steps) {
    if (steps < 1) steps = 1;
    PostMouseDown(fromH, fromV);
    // Multiplying before dividing makes the last move land exactly on the end: from 10 to 20 in 4
    // steps gives 12, 15, 17, 20.
    for (int i = 1; i <= steps; ++i)
        PostMouseMove(static_cast<int16_t>(fromH + (toH - fromH) * i / steps),
                      static_cast<int16_t>(fromV + (toV - fromV) * i / steps));
    PostMouseUp(toH, toV);
}

void HeadlessDisplay::PostClick(int16_t h, int16_t v, uint16_t modifiers) {
    PostMouseMove(h, v);
    PostMouseDown(h, v, modifiers);
    PostMouseUp(h, v, modifiers);
}

void HeadlessDisplay::PostKey(uint8_t keyCode, uint8_t charCode, uint16_t modifiers) {
    HostEvent e;
    e.kind = HostEventKind::kKeyDown;
    e.keyCode = keyCode;
    e.charCode = charCode;
    e.modifiers = modifiers;
    Post(e);
    // The same event is posted again, so the key-up carries the key-down's codes and modifiers.
    e.kind = HostEventKind::kKeyUp;
    Post(e);
}

void HeadlessDisplay::PostPause(int count) {
    // A default event is kNothing; a count of zero or less posts none.
    for (int i = 0; i < count; ++i) Post(HostEvent{});
}

}  // namespace host
