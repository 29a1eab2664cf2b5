// toolbox/events/Mouse.cpp
// The mouse and the keyboard as the program polls them. Each poll takes at most one host
// event, so that a loop that tracks the mouse sees every step of a drag.
#include <cstdlib>
#include <cstring>

#include "toolbox/events/EventSources.h"
#include "toolbox/events/EventState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {
// How far the mouse must move before a press becomes a drag (WaitMouseMoved).
constexpr int kDragSlop = 2;
}  // namespace

namespace events {

InputState& Input() {
    static InputState s;
    return s;
}

void SetKeyBit(uint8_t keyCode, bool down) {
    uint8_t& byte = Input().keys[keyCode / 8];
    const uint8_t bit = static_cast<uint8_t>(1u << (keyCode % 8));
    byte = down ? (byte | bit) : (byte & ~bit);
}

Point MouseGlobal() { return Input().mouse; }

void ResetEvents() {
    Input() = InputState{};
    ClearQueue();
}

}  // namespace events

void GetMouse(Point* mouseLoc) {
    if (mouseLoc == nullptr) return;
    events::PumpHostEvent();
    *mouseLoc = events::Input().mouse;
    if (qd.thePort != nullptr) GlobalToLocal(mouseLoc);
}

Boolean Button() {
    events::PumpHostEvent();
    return events::Input().button;
}

Boolean StillDown() {
    events::TrackingPoll();
    return events::Input().button && !events::MouseEventQueued();
}

Boolean WaitMouseUp() {
    events::TrackingPoll();
    if (events::TakeMouseUp()) return false;
    return events::Input().button;
}

Boolean WaitMouseMoved(Point initialMouse) {
    for (;;) {
        const Point p = events::Input().mouse;
        if (std::abs(p.h - initialMouse.h) > kDragSlop || std::abs(p.v - initialMouse.v) > kDragSlop)
            return true;
        if (!StillDown()) return false;
    }
}

void GetKeys(KeyMap theKeys) {
    if (theKeys == nullptr) return;
    std::memcpy(theKeys, events::Input().keys, sizeof(events::Input().keys));
}

EventModifiers GetCurrentKeyModifiers() {
    const events::InputState& s = events::Input();
    return static_cast<EventModifiers>(s.modifiers | (s.button ? 0 : btnState));
}
