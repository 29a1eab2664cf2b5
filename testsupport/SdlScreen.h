// testsupport/SdlScreen.h
#pragma once
// For tests on the real display: the program's frame opened on SDL, made the screen, and
// QuickDraw, the event queue and the Window Manager started afresh on it.
#include "host/display/DisplayBackend.h"
#include "host/display/sdl/SdlDisplay.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace testsupport {

// False when the frame cannot be opened (frame.Error() says why).
inline bool StartSdlScreen(host::SdlDisplay& frame, int width, int height) {
    if (!frame.Open(width, height, "Korvan")) return false;
    host::SetDisplay(&frame);
    SetScreenSize(static_cast<int16_t>(width), static_cast<int16_t>(height));
    InitGraf(&qd.thePort);
    events::ResetEvents();
    InitWindows();
    return true;
}

}  // namespace testsupport
