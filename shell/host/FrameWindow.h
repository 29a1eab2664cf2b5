// shell/host/FrameWindow.h
#pragma once
// What the program asks of the desktop about its frame window: whether one of its own
// windows is in front, the desktop's size measures, and where the input method's
// composition window goes.
#include <cstdint>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

class CView;

// True while a window of the program is the desktop's foreground window: the frame has
// the input focus (the program is not in the background).
Boolean OurWindowOnTop();

// The desktop's measure of that number, in pixels; 0 for a number it does not know. A
// Linux desktop gives no such measures to a program: they are the light theme's fixed
// ones, which OverrideSystemMetric replaces (a desktop with larger captions, tests).
constexpr int32_t kSmallCaptionHeightMetric = 51;
int32_t WindowsSystemMetric(int32_t index);
void OverrideSystemMetric(int32_t index, int32_t value);
// Back to the fixed measures.
void ResetSystemMetrics();

// WinIMEPos: the input method's composition window goes to `at`, a point of `window`'s
// port, where text is being typed. Nothing without a window.
void WinIMEPos(CView* window, Point at);
