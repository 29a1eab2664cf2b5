// toolbox/controls/ControlDefs.h
#pragma once
// The built-in control definitions: how each kind is drawn, where its parts lie, and the
// scroll bar's geometry, which tracking also needs.
#include "toolbox/controls/Controls.h"

namespace controls {

enum class Kind { kButton, kCheckBox, kRadio, kScrollBar, kPopup };
Kind KindOf(ControlHandle c);

// Draws the control in the current port (its owner's), as it is now.
void DrawControl(ControlHandle c);
ControlPartCode HitControl(ControlHandle c, Point local);

struct ScrollGeometry {
    bool vertical;
    Rect up, down, track, thumb;   // thumb empty when there is none
    int16_t travel;                 // pixels the thumb can move
};
ScrollGeometry ScrollBarGeometry(ControlHandle c);
// The value for a thumb placed at `offset` pixels from the start of its travel.
int16_t ValueForThumb(ControlHandle c, int32_t offset);

// The pop-up's menu box (right of the title).
Rect PopupBox(ControlHandle c);

}  // namespace controls
