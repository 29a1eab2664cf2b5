// toolbox/events/EventSources.h
#pragma once
// How the layers above feed the Event Manager: the Window Manager's activate and update
// events, a hook that takes host input the queue has no event for (the wheel, the middle
// button), and the pump that tracking loops turn.
#include "host/display/DisplayBackend.h"
#include "toolbox/events/Events.h"

namespace events {

// A source answers its next event (removing it when `remove`), or false.
using EventSource = bool (*)(EventRecord* event, bool remove);
void SetActivateSource(EventSource source);
void SetUpdateSource(EventSource source);

// Sees every host event before the queue does; answering true keeps it from the queue.
// Wheel turns and middle-button presses reach only the hook.
using HostEventHook = bool (*)(const host::HostEvent& event);
HostEventHook SetHostEventHook(HostEventHook hook);

// Gives the screen the frame's new size when the frame is resized; the Window Manager
// installs it.
using ScreenResizer = void (*)(int16_t width, int16_t height);
void SetScreenResizer(ScreenResizer resizer);

// Takes one host event from the display and applies it (mouse, keyboard, queue);
// false when the display had none.
bool PumpHostEvent();

// Queues a high-level event announcing an Apple event: the class in the message, the id
// in where (as the Apple Event Manager's poster wants it).
void PostHighLevelEvent(uint32_t eventClass, uint32_t eventID);

// The mouse in global (screen) coordinates.
Point MouseGlobal();
// Puts the mouse where the host says it is without an event of its own (a drop from
// another program arrives with its place only).
void SetMouseGlobal(Point where);

// Hands the screen to the display; tracking loops call it so their feedback shows. A
// real frame takes it at most once a tick, unless the caller is about to wait for input.
void PresentScreen(bool beforeWait = false);

}  // namespace events
