// testsupport/HeadlessDesktop.h
#pragma once
// A headless desktop for tests of windows, menus, controls and dialogs: a 640 x 480
// screen, scripted input, a fake clock at tick 100 and the Window Manager started.
#include <cstring>

#include "host/display/HeadlessDisplay.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/text/PascalStrings.h"
#include "toolbox/windows/Windows.h"

namespace testsupport {

enum class WithMenus : bool { no, yes };

inline void StartHeadlessDesktop(WithMenus menus) {
    SetScreenSize(640, 480);
    InitGraf(&qd.thePort);
    host::Headless().Clear();
    events::ResetEvents();
    events::UseFakeClock(100);
    InitWindows();
    if (menus == WithMenus::yes) InitMenus();
}

// Disposes every window and dialog left open and gives the clock back.
inline void StopHeadlessDesktop() {
    while (WindowPeek w = LMGetWindowList()) {
        if (w->windowKind == dialogKind)
            DisposeDialog(reinterpret_cast<WindowPtr>(w));
        else
            DisposeWindow(reinterpret_cast<WindowPtr>(w));
    }
    events::UseRealClock();
}

// Scripts a click in the middle of a dialog's item; the dialog takes it when it reads
// its events.
inline void ClickItem(DialogPtr dialog, int16_t item) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog, item, &type, &h, &box);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(dialog);
    Point p = {static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
    LocalToGlobal(&p);
    SetPort(saved);
    host::Headless().PostClick(p.h, p.v);
}

// A length-prefixed copy of a C string; a few stay valid at once.
inline const unsigned char* P(const char* s) {
    static unsigned char buffers[8][256];
    static int next = 0;
    unsigned char* b = buffers[next++ % 8];
    ToPascal(s, b);
    return b;
}

}  // namespace testsupport
