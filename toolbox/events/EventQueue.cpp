// toolbox/events/EventQueue.cpp
// The event queue and the state of the mouse and keyboard, both fed from the display
// backend's host events one at a time, so that a tracking loop sees the mouse move and
// the button come up in the order the user (or a test's script) made them.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "toolbox/events/EventSources.h"
#include "toolbox/events/EventState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/MacRoman.h"

namespace events {

namespace {

// The queue keeps the classic size; when full, the oldest event gives way.
constexpr size_t kQueueSize = 20;

struct Queue {
    std::deque<EventRecord> events;
    EventMask postMask = everyEvent & ~keyUpMask;
    EventSource activateSource = nullptr;
    EventSource updateSource = nullptr;
    HostEventHook hook = nullptr;
    ScreenResizer resizer = nullptr;
    uint32_t lastPresent = 0;
    std::vector<uint32_t> shown;                 // what the live display was given last
    const host::DisplayBackend* shownDisplay = nullptr;
};

Queue& Q() {
    static Queue q;
    return q;
}

bool Matches(const EventRecord& e, EventMask mask) {
    // High-level events have their own bit; their code lies past the mask's 16 bits.
    if (e.what == kHighLevelEvent) return (mask & highLevelEventMask) != 0;
    return e.what < 16 && (mask & (1u << e.what)) != 0;
}

// The key-map bits of the modifier keys follow the modifiers.
void SetModifierKeys(uint16_t modifiers) {
    InputState& s = Input();
    struct Bit { uint16_t modifier; uint8_t key; };
    constexpr Bit kBits[] = {{cmdKey, kVKCommand}, {shiftKey, kVKShift}, {alphaLock, kVKCapsLock},
                             {optionKey, kVKOption}, {controlKey, kVKControl}};
    for (const Bit& b : kBits) SetKeyBit(b.key, (modifiers & b.modifier) != 0);
    s.modifiers = modifiers & (cmdKey | shiftKey | alphaLock | optionKey | controlKey);
}

void Enqueue(EventKind what, uintptr_t message) {
    Queue& q = Q();
    if (what < 16 && (q.postMask & (1u << what)) == 0) return;
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.when = TickCount();
    e.where = MouseGlobal();
    e.modifiers = GetCurrentKeyModifiers();
    if (q.events.size() >= kQueueSize) q.events.pop_front();
    q.events.push_back(e);
}

// A typed Unicode character becomes its Mac Roman byte ('?' when there is none).
uint8_t MacCharacter(const host::HostEvent& e) {
    if (e.codePoint == 0) return e.charCode;
    if (e.codePoint < 0x80) return static_cast<uint8_t>(e.codePoint);
    std::string utf8;
    const uint32_t c = e.codePoint;
    if (c < 0x800) {
        utf8 = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        utf8 = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        return '?';
    }
    const std::string roman = Utf8ToMacRoman(utf8);
    return roman.size() == 1 ? static_cast<uint8_t>(roman[0]) : static_cast<uint8_t>('?');
}

// Command, Shift, Caps Lock, Option and Control, left and right (0x37..0x3E).
bool IsModifierKey(const host::HostEvent& e) {
    return e.keyCode >= kVKCommand && e.keyCode <= 0x3E && e.codePoint == 0;
}

uint32_t KeyMessage(const host::HostEvent& e) {
    return static_cast<uint32_t>(e.keyCode) << 8 | MacCharacter(e);
}

// Alt pressed and let go with nothing in between opens the menu bar from the keyboard, as
// on the host's desktops; it reaches the program as the key that does the same, F10.
void AltTap(const host::HostEvent& e) {
    InputState& s = Input();
    using K = host::HostEventKind;
    const bool alt = e.keyCode == kVKOption;
    switch (e.kind) {
    case K::kKeyDown:
        s.altAlone = alt;
        break;
    case K::kAutoKey:
        if (!alt) s.altAlone = false;
        break;
    case K::kKeyUp:
        if (alt && s.altAlone) {
            s.altAlone = false;
            Enqueue(keyDown, static_cast<uint32_t>(kVKF10) << 8 | kFunctionKeyChar);
        }
        break;
    case K::kMouseDown:
    case K::kMouseUp:
    case K::kWheel:
    case K::kMiddleDown:
    case K::kDropText:
        s.altAlone = false;
        break;
    default:
        break;
    }
}

void Apply(const host::HostEvent& e) {
    InputState& s = Input();
    using K = host::HostEventKind;
    switch (e.kind) {
        case K::kMouseMove:
            if (s.mouse.h != e.h || s.mouse.v != e.v) CursorMoved();
            s.mouse = Point{e.v, e.h};
            break;
        case K::kMouseDown:
            s.mouse = Point{e.v, e.h};
            SetModifierKeys(e.modifiers);
            s.button = true;
            Enqueue(mouseDown, 0);
            break;
        case K::kMouseUp:
            s.mouse = Point{e.v, e.h};
            SetModifierKeys(e.modifiers);
            s.button = false;
            Enqueue(mouseUp, 0);
            break;
        case K::kKeyDown:
        case K::kAutoKey:
            SetModifierKeys(e.modifiers);
            SetKeyBit(e.keyCode, true);
            // A modifier key alone types nothing: it shows in the modifiers and the key map only.
            if (!IsModifierKey(e)) Enqueue(e.kind == K::kKeyDown ? keyDown : autoKey, KeyMessage(e));
            break;
        case K::kKeyUp:
            SetModifierKeys(e.modifiers);
            SetKeyBit(e.keyCode, false);
            if (!IsModifierKey(e)) Enqueue(keyUp, KeyMessage(e));
            break;
        case K::kSuspend:
            Enqueue(osEvt, static_cast<uint32_t>(suspendResumeMessage) << 24);
            break;
        case K::kResume:
            // The host clipboard may have changed while the program was behind.
            Enqueue(osEvt, static_cast<uint32_t>(suspendResumeMessage) << 24 | resumeFlag |
                               convertClipboardFlag);
            break;
        case K::kQuit:
            // The frame's close box asks the program to quit, as the required Apple
            // event does.
            PostHighLevelEvent('aevt', 'quit');
            break;
        case K::kResize:
            if (Q().resizer != nullptr && e.h > 0 && e.v > 0) Q().resizer(e.h, e.v);
            break;
        case K::kWheel:
        case K::kMiddleDown:
        case K::kMiddleUp:
        case K::kDropText:          // reaches the program through the Drag Manager's hook
            s.mouse = Point{e.v, e.h};
            break;
        case K::kNothing:
            break;
    }
    AltTap(e);
}

// Pumps until the queue holds an event of the mask or the display has nothing.
void PumpFor(EventMask mask) {
    for (const EventRecord& e : Q().events)
        if (Matches(e, mask)) return;
    while (PumpHostEvent()) {
        const EventRecord& last = Q().events.empty() ? EventRecord{} : Q().events.back();
        if (!Q().events.empty() && Matches(last, mask)) return;
    }
}

bool FromQueue(EventMask mask, EventRecord* out, bool remove) {
    auto& events = Q().events;
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (!Matches(*it, mask)) continue;
        *out = *it;
        if (remove) events.erase(it);
        return true;
    }
    return false;
}

void NullEvent(EventRecord* e) {
    *e = EventRecord{};
    e->what = nullEvent;
    e->when = TickCount();
    e->where = MouseGlobal();
    e->modifiers = GetCurrentKeyModifiers();
}

}  // namespace

void SetActivateSource(EventSource source) { Q().activateSource = source; }
void SetUpdateSource(EventSource source) { Q().updateSource = source; }

void SetMouseGlobal(Point where) {
    host::HostEvent e;
    e.kind = host::HostEventKind::kMouseMove;
    e.h = where.h;
    e.v = where.v;
    Apply(e);
}

HostEventHook SetHostEventHook(HostEventHook hook) {
    HostEventHook previous = Q().hook;
    Q().hook = hook;
    return previous;
}

bool PumpHostEvent() {
    host::HostEvent e;
    if (!host::Display().NextEvent(e)) {
        if (host::Display().Live() || !Input().button) return false;
        // The script ended with the button held: it comes up where the mouse is.
        e.kind = host::HostEventKind::kMouseUp;
        e.h = Input().mouse.h;
        e.v = Input().mouse.v;
        e.modifiers = Input().modifiers;
    }
    if (Q().hook && Q().hook(e)) return true;
    Apply(e);
    return true;
}

bool TrackingPoll() {
    if (PumpHostEvent()) return true;
    if (!host::Display().Live()) return false;
    PresentScreen(true);
    host::Display().WaitForEvent(8);
    return PumpHostEvent();
}

// The cursor goes to the display whenever QuickDraw's record of it has changed.
void ShowCursorChanges() {
    static uint32_t shown = ~0u;
    if (CursorChangeCount() == shown) return;
    shown = CursorChangeCount();
    const Cursor& c = CurrentCursor();
    host::CursorImage image;
    // Rows are kept as stored: two bytes each, the left pixels in the first.
    std::memcpy(image.data, c.data, sizeof image.data);
    std::memcpy(image.mask, c.mask, sizeof image.mask);
    image.hotH = c.hotSpot.h;
    image.hotV = c.hotSpot.v;
    image.visible = CursorShown();
    host::Display().SetCursorImage(image);
}

// A real frame is given the screen at most once a tick unless the caller is about to
// wait, and only when a pixel changed since it was last given; a script's display sees
// every call.
void PresentScreen(bool beforeWait) {
    ShowCursorChanges();
    if (ScreenPixels() == nullptr) return;
    host::DisplayBackend& display = host::Display();
    const uint32_t now = TickCount();
    const bool live = display.Live();
    if (live && !beforeWait && now == Q().lastPresent) return;
    const size_t count = static_cast<size_t>(ScreenWidth()) * static_cast<size_t>(ScreenHeight());
    std::vector<uint32_t>& shown = Q().shown;
    if (live && shown.size() == count && Q().shownDisplay == &display &&
        std::memcmp(shown.data(), ScreenPixels(), count * sizeof(uint32_t)) == 0)
        return;
    display.Present(ScreenPixels(), ScreenWidth(), ScreenHeight());
    Q().lastPresent = now;
    if (live) {
        shown.assign(ScreenPixels(), ScreenPixels() + count);
        Q().shownDisplay = &display;
    } else {
        shown.clear();
    }
}

// Activate events first, then the queue, then updates.
bool NextEvent(EventMask mask, EventRecord* e, bool remove, bool queueOnly) {
    PumpFor(mask);
    ShowCursorChanges();   // the input may have ended an obscured cursor
    Queue& q = Q();
    if (!queueOnly && (mask & activMask) && q.activateSource && q.activateSource(e, remove)) return true;
    if (FromQueue(mask, e, remove)) return true;
    if (!queueOnly && (mask & updateMask) && q.updateSource && q.updateSource(e, remove)) return true;
    NullEvent(e);
    return false;
}

void ClearQueue() {
    Q().events.clear();
    Q().postMask = everyEvent & ~keyUpMask;
}

}  // namespace events

Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent) {
    if (theEvent == nullptr) return false;
    events::PresentScreen();
    return events::NextEvent(eventMask, theEvent, true, false);
}

Boolean EventAvail(EventMask eventMask, EventRecord* theEvent) {
    if (theEvent == nullptr) return false;
    return events::NextEvent(eventMask, theEvent, false, false);
}

Boolean OSEventAvail(EventMask eventMask, EventRecord* theEvent) {
    if (theEvent == nullptr) return false;
    return events::NextEvent(eventMask, theEvent, false, true);
}

Boolean GetOSEvent(EventMask eventMask, EventRecord* theEvent) {
    if (theEvent == nullptr) return false;
    return events::NextEvent(eventMask, theEvent, true, true);
}

// Input the display has not handed over yet has not arrived, so it stays.
void FlushEvents(EventMask whichMask, EventMask stopMask) {
    auto& q = events::Q().events;
    for (auto it = q.begin(); it != q.end();) {
        if (events::Matches(*it, stopMask)) break;
        // High-level events stay: each stands for an Apple event waiting to be processed,
        // which a flush would leave behind with nothing to announce it.
        if (it->what != kHighLevelEvent && events::Matches(*it, whichMask))
            it = q.erase(it);
        else
            ++it;
    }
}

OSErr PostEvent(EventKind eventNum, uintptr_t eventMsg) {
    if (eventNum >= 16 || (events::Q().postMask & (1u << eventNum)) == 0) return evtNotEnb;
    events::Enqueue(eventNum, eventMsg);
    return noErr;
}

void SetEventMask(EventMask mask) { events::Q().postMask = mask; }

namespace events {

void SetScreenResizer(ScreenResizer resizer) { Q().resizer = resizer; }

void PostHighLevelEvent(uint32_t eventClass, uint32_t eventID) {
    Queue& q = Q();
    EventRecord r{};
    r.what = kHighLevelEvent;
    r.message = eventClass;
    r.when = TickCount();
    r.where = Point{static_cast<int16_t>(eventID >> 16), static_cast<int16_t>(eventID & 0xFFFF)};
    r.modifiers = GetCurrentKeyModifiers();
    if (q.events.size() >= kQueueSize) q.events.pop_front();
    q.events.push_back(r);
}

bool MouseEventQueued() {
    for (const EventRecord& e : Q().events)
        if (e.what == mouseDown || e.what == mouseUp) return true;
    return false;
}

bool TakeMouseUp() {
    auto& q = Q().events;
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->what == mouseUp) {
            q.erase(it);
            return true;
        }
    return false;
}

}  // namespace events
