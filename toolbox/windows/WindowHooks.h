// toolbox/windows/WindowHooks.h
#pragma once
// What the managers above the Window Manager hang on its windows: the Control Manager
// disposes a window's controls when the window goes.
#include "toolbox/windows/Windows.h"

namespace windows {

using WindowHook = void (*)(WindowPtr window);
void SetCloseHook(WindowHook hook);

}  // namespace windows
