// toolbox/windows/WindowState.h
#pragma once
// The Window Manager's own state, shared by its files.
#include <vector>

#include "toolbox/windows/Windows.h"

namespace windows {

struct WindowState {
    bool initialised = false;
    GrafPort wmgrPort{};
    RgnHandle grayRgn = nullptr;
    WindowPeek list = nullptr;              // front to back
    WindowPtr curActivate = nullptr;
    WindowPtr curDeactive = nullptr;
    // Palettes standing aside for modal windows (HideFloatingWindows).
    int floatsHidden = 0;                   // nesting depth
    std::vector<WindowPtr> hiddenFloats;    // the palettes hidden, to be shown again
    std::vector<WindowPtr> modalWindows;    // windows whose stay keeps them hidden
};

WindowState& State();
inline WindowPeek Peek(WindowPtr w) { return reinterpret_cast<WindowPeek>(w); }
bool IsWindow(WindowPtr w);

// Front to back.
std::vector<WindowPeek> Windows();

// Recomputes every window's structure, content and visible regions from its port.
void Recalculate();

// Runs a change of the arrangement and repairs the screen: what became visible of a
// window's frame is drawn, what became visible of its content is erased and added to its
// update region, the moved window's content that stays visible is moved along, and what
// became visible of the desktop is painted.
template <typename Change>
void Rearrange(WindowPeek moved, Point delta, Change change);
void SnapshotArrangement();
void RepairArrangement(WindowPeek moved, Point delta);

// Draws in the window manager's port, clipped to `area` (global), then restores the port.
void PaintFrameIn(WindowPeek w, RgnHandle area);
void PaintDesktop(RgnHandle area);

template <typename Change>
void Rearrange(WindowPeek moved, Point delta, Change change) {
    SnapshotArrangement();
    change();
    RepairArrangement(moved, delta);
}

}  // namespace windows
