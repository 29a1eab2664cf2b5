// toolbox/events/WaitNextEvent.cpp
// Waiting for an event: the queue and the Window Manager's events first; without one, a
// mouse-moved event when the mouse is outside the caller's region; otherwise a wait of at
// most `sleep` ticks for the display to bring input.
#include <algorithm>

#include "host/bus/LinkBus.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/EventState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace events {
bool FakeClock();
}

namespace {

bool MouseMoved(EventMask mask, RgnHandle mouseRgn, EventRecord* e) {
    if (!(mask & osMask) || mouseRgn == nullptr || EmptyRgn(mouseRgn)) return false;
    const Point where = events::MouseGlobal();
    if (PtInRgn(where, mouseRgn)) return false;
    *e = EventRecord{};
    e->what = osEvt;
    e->message = static_cast<uint32_t>(mouseMovedMessage) << 24;
    e->when = TickCount();
    e->where = where;
    e->modifiers = GetCurrentKeyModifiers();
    return true;
}

}  // namespace

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep, RgnHandle mouseRgn) {
    if (theEvent == nullptr) return false;
    // Other programs' links are served here, in every event loop and modal loop alike.
    host::bus::ServeBus(0);
    events::PresentScreen();
    if (events::NextEvent(eventMask, theEvent, true, false)) return true;
    if (MouseMoved(eventMask, mouseRgn, theEvent)) return true;
    if (sleep == 0) return false;

    host::DisplayBackend& display = host::Display();
    if (events::FakeClock() || !display.Live()) {
        // Nothing more can arrive during the wait; the time passes all the same.
        if (events::FakeClock()) events::AdvanceFakeClock(sleep);
        return false;
    }
    events::PresentScreen(true);
    // The display wakes the wait when input comes; nothing else can bring an event before
    // the sleep is over, so the process sleeps until then.
    const uint32_t until = TickCount() + sleep;
    for (uint32_t now = TickCount(); now < until; now = TickCount()) {
        const uint32_t wait = std::max<uint32_t>(1, (until - now) * 1000 / 60);
        // While links are possible the wait also ends when the bus brings a call.
        const int bus = host::bus::Descriptor();
        if (bus >= 0) {
            host::bus::ServeBus(0);
            display.WaitForEventOr(bus, wait);
            host::bus::ServeBus(0);
        } else {
            display.WaitForEvent(wait);
        }
        if (events::NextEvent(eventMask, theEvent, true, false)) return true;
        if (MouseMoved(eventMask, mouseRgn, theEvent)) return true;
    }
    return false;
}
