// testsupport/PaneOnScreen.h
#pragma once
// Where a pane is on the screen, for tests that aim the mouse at it or read its pixels.
#include "framework/views/CPane.h"

namespace testsupport {

// The pane's frame rectangle on the screen (global). The pane was prepared for this, so
// whatever draws next prepares its own view afresh.
inline Rect PaneOnScreen(CPane* pane) {
    pane->Prepare();
    LongRect frame = pane->frame;
    Rect global;
    pane->FrameToGlobalR(&frame, &global);
    CView::ForceNextPrepare();
    return global;
}

}  // namespace testsupport
