// testsupport/CloneSteps.h
#pragma once
// For headless tests of clones and the panes they are dragged from: the steps a person
// takes with a pane (a click where one picks it, a drag by an offset, its corner box
// dragged, a clone-tool drag from its middle, a field typed into), posted as the headless
// display's input, and the program's turns that take that input in.
#include <string>

#include "app/CKorvan2App.h"
#include "host/display/HeadlessDisplay.h"
#include "testsupport/PaneOnScreen.h"
#include "toolbox/events/Events.h"

namespace testsupport {

// Turns the event loop until the posted input is taken in, then a few idle turns more.
inline void TakeInput(CKorvan2App* app) {
    for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app->Process1Event();
    for (int i = 0; i < 5; ++i) app->Process1Event();
}

// A click `inset` pixels in from the pane's left edge, half way down, where a person picks
// a clone.
inline void PostClickIn(CPane* pane, int inset = 10) {
    const Rect g = PaneOnScreen(pane);
    host::Headless().PostClick(static_cast<int16_t>(g.left + inset), static_cast<int16_t>((g.top + g.bottom) / 2));
}

// A drag by (dh, dv), pressed ten pixels in from the pane's left edge.
inline void PostDragBy(CPane* pane, int dh, int dv) {
    const Rect g = PaneOnScreen(pane);
    const Point from{int16_t((g.top + g.bottom) / 2), int16_t(g.left + 10)};
    host::Headless().PostMouseMove(from.h, from.v);
    host::Headless().PostDrag(from.h, from.v, int16_t(from.h + dh), int16_t(from.v + dv), 6);
}

// The corner box of the pane (its one selected clone) dragged by (dh, dv), in four moves
// and a pause.
inline void PostCornerDragBy(CPane* pane, int dh, int dv) {
    const Rect g = PaneOnScreen(pane);
    const Point corner{int16_t(g.bottom - 2), int16_t(g.right - 2)};
    host::Headless().PostMouseMove(corner.h, corner.v);
    host::Headless().PostMouseDown(corner.h, corner.v);
    for (int step = 1; step <= 4; ++step)
        host::Headless().PostMouseMove(int16_t(corner.h + dh * step / 4), int16_t(corner.v + dv * step / 4));
    host::Headless().PostPause(2);
    host::Headless().PostMouseUp(int16_t(corner.h + dh), int16_t(corner.v + dv));
}

// A press in the pane's middle and a drag in six moves that puts that middle at `to`
// (global); with the clone tool, the pane's clone lands there.
inline void PostDragFromMiddle(CPane* pane, Point to) {
    const Rect g = PaneOnScreen(pane);
    const Point from{static_cast<int16_t>((g.top + g.bottom) / 2), static_cast<int16_t>((g.left + g.right) / 2)};
    host::Headless().PostMouseMove(from.h, from.v);
    host::Headless().PostDrag(from.h, from.v, to.h, to.v, 6);
}

// A click into the field five pixels in, everything in it selected, and the text typed
// (a return as the return key).
inline void PostTyping(CPane* field, const std::string& text) {
    PostClickIn(field, 5);
    host::Headless().PostKey(0x00, 'a', cmdKey);
    for (char k : text) host::Headless().PostKey(k == '\r' ? 0x24 : 0x00, static_cast<uint8_t>(k));
}

}  // namespace testsupport
