// framework/views/PaneSizing.cpp
#include "framework/views/PaneSizing.h"

#include "framework/views/CPane.h"

// Turns four edge movements into a shift by left and top, then a size change by the differences:
// left 5 and right 8 shift the pane by 5 and widen it by 3.
void AdjustPaneSize(CObject* view, const Rect* delta, Boolean redraw) {
    if (!member(view, CPane)) return;
    CPane* pane = static_cast<CPane*>(view);
    pane->RefreshBorder();
    pane->Offset(delta->left, delta->top, redraw);
    pane->RefreshBorder();
    const Rect sizeChange{0, 0, static_cast<int16_t>(delta->bottom - delta->top),
                          static_cast<int16_t>(delta->right - delta->left)};
    pane->ChangeSize(&sizeChange, true);
    pane->RefreshBorder();
}
