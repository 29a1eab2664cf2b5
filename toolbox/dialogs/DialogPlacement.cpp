// toolbox/dialogs/DialogPlacement.cpp
#include "toolbox/dialogs/DialogPlacement.h"

#include <algorithm>

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

void ShowDialogAt(DialogPtr dialog, Point where) {
    const Rect& bounds = dialog->portRect;
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // A 360 by 220 dialog on a 640 by 480 screen lands at h 140 and v 86; one larger than the
    // screen stops at h 0 and v 46.
    if (where.h == -1 && where.v == -1) {
        where.h = static_cast<int16_t>(std::max(0, (ScreenWidth() - width) / 2));
        where.v = static_cast<int16_t>(std::max(46, (ScreenHeight() - height) / 3));
    }
    MoveWindow(dialog, where.h, where.v, true);
    ShowWindow(dialog);
    SelectWindow(dialog);
}
