// toolbox/events/Events.h
#pragma once
// The Event Manager: the event queue fed from the display backend, the mouse and the
// keyboard as the program polls them, the tick clock, and the cursor calls that load
// from resources. Activate and update events come from the Window Manager through the
// sources it installs (EventSources.h).
#include "toolbox/quickdraw/QDTypes.h"

using EventKind = uint16_t;
using EventMask = uint16_t;
using EventModifiers = uint16_t;

enum : EventKind {
    nullEvent = 0,
    mouseDown = 1,
    mouseUp = 2,
    keyDown = 3,
    keyUp = 4,
    autoKey = 5,
    updateEvt = 6,
    diskEvt = 7,
    activateEvt = 8,
    osEvt = 15,
    kHighLevelEvent = 23,
};

enum : EventMask {
    mDownMask = 1 << mouseDown,
    mUpMask = 1 << mouseUp,
    keyDownMask = 1 << keyDown,
    keyUpMask = 1 << keyUp,
    autoKeyMask = 1 << autoKey,
    updateMask = 1 << updateEvt,
    diskMask = 1 << diskEvt,
    activMask = 1 << activateEvt,
    highLevelEventMask = 1 << 10,
    osMask = 1u << osEvt,
    everyEvent = 0xFFFF,
};

enum : EventModifiers {
    activeFlag = 0x0001,          // activate events: the window becomes active
    btnState = 0x0080,            // set while the button is up
    cmdKey = 0x0100,              // Ctrl on the PC keyboard
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,           // Alt
    controlKey = 0x1000,          // the program reads it as a right click
};

// Parts of a key event's message; the OS event's message kinds and flags.
constexpr uint32_t charCodeMask = 0x000000FF;
constexpr uint32_t keyCodeMask = 0x0000FF00;
constexpr uint32_t osEvtMessageMask = 0xFF000000;
constexpr uint8_t suspendResumeMessage = 0x01;
constexpr uint8_t mouseMovedMessage = 0xFA;
constexpr uint32_t resumeFlag = 1;
constexpr uint32_t convertClipboardFlag = 2;

// Result codes of PostEvent.
enum : OSErr { evtNotEnb = 1 };

// The message is pointer-sized: update and activate events carry the window itself.
struct EventRecord {
    EventKind what;
    uintptr_t message;
    uint32_t when;                // ticks
    Point where;                  // global
    EventModifiers modifiers;
};

// Bit (keyCode mod 8) of byte (keyCode / 8) is set while that key is down.
using KeyMap = uint32_t[4];
using KeyMapByteArray = uint8_t[16];

// Macintosh virtual key codes of the keys without characters and of the modifier keys.
enum : uint8_t {
    kVKReturn = 0x24,
    kVKTab = 0x30,
    kVKSpace = 0x31,
    kVKDelete = 0x33,
    kVKEscape = 0x35,
    kVKCommand = 0x37,
    kVKShift = 0x38,
    kVKCapsLock = 0x39,
    kVKOption = 0x3A,
    kVKControl = 0x3B,
    kVKEnter = 0x4C,
    kVKF5 = 0x60,
    kVKF6 = 0x61,
    kVKF7 = 0x62,
    kVKF3 = 0x63,
    kVKF8 = 0x64,
    kVKF9 = 0x65,
    kVKF11 = 0x67,
    kVKF13 = 0x69,
    kVKF10 = 0x6D,
    kVKF12 = 0x6F,
    kVKHelp = 0x72,
    kVKHome = 0x73,
    kVKPageUp = 0x74,
    kVKForwardDelete = 0x75,
    kVKF4 = 0x76,
    kVKEnd = 0x77,
    kVKF2 = 0x78,
    kVKPageDown = 0x79,
    kVKF1 = 0x7A,
    kVKLeftArrow = 0x7B,
    kVKRightArrow = 0x7C,
    kVKDownArrow = 0x7D,
    kVKUpArrow = 0x7E,
};

// The characters of keys that type no text: 0 (Num Lock and the like) and 0x10 (the
// function keys, which are told apart by their key codes). No editor inserts them.
constexpr unsigned char kNoTextChar = 0x00;
constexpr unsigned char kFunctionKeyChar = 0x10;
inline bool TypesNoText(unsigned char theChar) { return theChar == kNoTextChar || theChar == kFunctionKeyChar; }

// --- The queue ----------------------------------------------------------------------------------
// Events in priority order: activate, then the queue (mouse, keys, disk, OS, high-level)
// in arrival order, then update, then (WaitNextEvent only) mouse-moved when the mouse is
// outside mouseRgn, else a null event. Each answers false for a null event.
Boolean GetNextEvent(EventMask eventMask, EventRecord* theEvent);
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, uint32_t sleep, RgnHandle mouseRgn);
Boolean EventAvail(EventMask eventMask, EventRecord* theEvent);
// Queued events only (no activate, update or mouse-moved events).
Boolean OSEventAvail(EventMask eventMask, EventRecord* theEvent);
Boolean GetOSEvent(EventMask eventMask, EventRecord* theEvent);
// Removes the queued events of eventMask up to the first of stopMask.
void FlushEvents(EventMask whichMask, EventMask stopMask);
OSErr PostEvent(EventKind eventNum, uintptr_t eventMsg);
// The kinds of events that may be posted; key-ups are left out unless asked for.
void SetEventMask(EventMask mask);

// --- Mouse and keyboard -------------------------------------------------------------------------
// The mouse in the current port's local coordinates.
void GetMouse(Point* mouseLoc);
Boolean Button();
// True while the button is down and no mouse event waits in the queue.
Boolean StillDown();
// Like StillDown, but removes the mouse-up it finds.
Boolean WaitMouseUp();
// True when the mouse has moved from initialMouse (global) by more than the drag slop.
Boolean WaitMouseMoved(Point initialMouse);
void GetKeys(KeyMap theKeys);
// The modifier bits and btnState as they are now.
EventModifiers GetCurrentKeyModifiers();

// --- Time ---------------------------------------------------------------------------------------
// Sixtieths of a second since the system started (or the fake clock of tests).
uint32_t TickCount();
void Delay(uint32_t numTicks, uint32_t* finalTicks);
uint32_t GetDblTime();
uint32_t GetCaretTime();

// --- Cursors ------------------------------------------------------------------------------------
void MacSetCursor(const Cursor* crsr);
// A 'CURS' resource; null (ResError set) when missing.
CursHandle MacGetCursor(int16_t cursorID);

namespace events {

// Tests drive the clock: from here on TickCount answers `ticks` and only Advance moves
// it (Delay and waits without an event advance it too). UseRealClock goes back.
void UseFakeClock(uint32_t ticks);
void AdvanceFakeClock(uint32_t ticks);
void UseRealClock();

// The mouse and keyboard state and the queue back to their start (tests).
void ResetEvents();

}  // namespace events
