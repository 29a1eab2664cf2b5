// framework/app/CSwitchboard.h
#pragma once
// Fetches events from the Toolbox queue and routes each: clicks to the desktop, keys and
// command keys to the gopher, updates and activations to the framework window they
// concern, suspend and resume to the application, high-level events to the Apple Event
// Manager, whose handler hands every Apple event to the chain of command.
#include "framework/core/CObject.h"
#include "toolbox/appleevents/AppleEvents.h"
#include "toolbox/events/Events.h"

class CSwitchboard : public CObject {
    DECLARE_CLASS_INFO(CSwitchboard)
public:
    void ISwitchboard();
    void Dispose() override;

    virtual void DoMouseDown(EventRecord* macEvent);
    virtual void DoMouseUp(EventRecord* macEvent);
    virtual void DoKeyEvent(EventRecord* macEvent);
    virtual void DoDiskEvent(EventRecord* macEvent);
    virtual void DoUpdate(EventRecord* macEvent);
    virtual void DoActivate(EventRecord* macEvent);
    virtual void DoDeactivate(EventRecord* macEvent);
    virtual void DoSuspend(EventRecord* macEvent);
    virtual void DoResume(EventRecord* macEvent);
    virtual void DoOtherEvent(EventRecord* macEvent);
    virtual void DoIdle(EventRecord* macEvent);
    virtual void ProcessEvent();
    virtual Boolean GetAnEvent(EventRecord* macEvent);
    virtual void DispatchEvent(EventRecord* macEvent);
    virtual void DoHighLevelEvent(EventRecord* macEvent);
    virtual OSErr DoAppleEvent(const AppleEvent* event, AppleEvent* reply, int32_t refCon);
    virtual Boolean AppleEventIdle(EventRecord* macEvent, int32_t* sleepTime, RgnHandle* mouseRgnOut);

    RgnHandle mouseRgn;     // where the current cursor stays valid
};

// The Apple Event Manager's entry points into the switchboard.
OSErr AppleEventHandler(const AppleEvent* event, AppleEvent* reply, int32_t refCon);
Boolean AppleEventIdleProc(EventRecord* macEvent, int32_t* sleepTime, RgnHandle* mouseRgn);

// The menus of the command-shift keys: menu 18 by letter, menu 71 by item command key.
constexpr int16_t kShiftLetterMenu = 18;
constexpr int16_t kShiftKeyMenu = 71;
// The F1 key's command.
constexpr int32_t cmdHelpKey = 257;
