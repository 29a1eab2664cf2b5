// toolbox/windows/WindowFrames.h
#pragma once
// The one frame style of every window: the parts of a window's frame around its content
// for each window definition id, how they are drawn and where a click falls.
#include "toolbox/windows/Windows.h"

namespace windows {

enum class FrameKind { kDocument, kDialog, kPlain, kAltDialog, kMovableDialog, kFloating };

struct FrameStyle {
    FrameKind kind;
    bool titled;           // has a title bar to drag by
    bool grow;             // has a size box
    bool zoom;             // has a zoom box
    int16_t titleHeight;   // the title bar with its lower edge line
    int16_t border;        // frame width around the content
    int16_t shadow;
};

FrameStyle StyleOf(int16_t procID);

// Global rectangles of a window's frame parts; empty rectangles for parts it lacks.
struct FrameParts {
    Rect content;
    Rect frame;            // the outline, without the shadow
    Rect struc;            // everything the window covers
    Rect titleBar;
    Rect goAway;
    Rect zoom;
    Rect grow;
};

FrameParts PartsOf(WindowPeek w);
// The content rectangle (global) of the window's port.
Rect GlobalContent(WindowPeek w);
// Draws the frame in the current port (the window manager's, global coordinates).
void DrawFrame(WindowPeek w);
void DrawGoAwayBox(WindowPeek w, bool pressed);
void DrawZoomBox(WindowPeek w, bool pressed);
// The part of the frame or content under a global point, or inDesk.
int16_t HitWindow(WindowPeek w, Point global);

}  // namespace windows
