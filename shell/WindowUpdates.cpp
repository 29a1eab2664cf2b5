// shell/WindowUpdates.cpp
#include "shell/WindowUpdates.h"

#include "framework/app/CApplication.h"
#include "framework/app/CSwitchboard.h"
#include "framework/core/AppHooks.h"
#include "framework/windows/CDirector.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"

namespace {

// Lets windows catch up outside the normal event loop: myForceUpdate updates one director's window
// at once, and DialogDeactivate has the switchboard handle a few waiting events.
constexpr int kEventsProcessed = 3;

}  // namespace

void myForceUpdate(CDirector* director) {
    if (director == nullptr) return;
    if (CWindow* window = director->GetTCLWindow()) window->Update();
}

void DialogDeactivate() {
    if (gApplication == nullptr || gApplication->switchboard == nullptr) return;
    for (int k = 0; k < kEventsProcessed; ++k) {
        EventRecord event;
        // EventAvail only looks and leaves the event queued, so ProcessEvent can still fetch it.
        if (EventAvail(everyEvent, &event)) gApplication->switchboard->ProcessEvent();
    }
}
