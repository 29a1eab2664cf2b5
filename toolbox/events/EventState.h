// toolbox/events/EventState.h
#pragma once
// The Event Manager's own state, shared by its files.
#include "toolbox/events/Events.h"

namespace events {

struct InputState {
    Point mouse{};                  // global
    bool button = false;
    uint16_t modifiers = 0;         // the modifier bits without btnState
    uint8_t keys[16] = {};          // the key map
    bool altAlone = false;          // Alt went down and nothing else has happened since
};

InputState& Input();
void SetKeyBit(uint8_t keyCode, bool down);

bool NextEvent(EventMask mask, EventRecord* e, bool remove, bool queueOnly);
void ClearQueue();
bool MouseEventQueued();
bool TakeMouseUp();
// One step of a loop that follows the mouse: a host event, or a short wait for one on a
// live display.
bool TrackingPoll();

}  // namespace events
