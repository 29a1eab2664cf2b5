// toolbox/windows/WindowHooks.h
#pragma once
// What the managers above the Window Manager hang on its windows: the Control Manager
// disposes a window's controls when the window goes, and draws its scroll bars again when
// the window takes or loses the active look.
#include "toolbox/windows/Windows.h"

namespace windows {

using WindowHook = void (*)(WindowPtr window);
void SetCloseHook(WindowHook hook);
void SetLookHook(WindowHook hook);

// True when the window shows the active look: it is highlighted, or it is a palette (the
// tools, a tip), which never loses that look.
bool ShowsActiveLook(WindowPtr window);

}  // namespace windows
