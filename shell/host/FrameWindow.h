// shell/host/FrameWindow.h
#pragma once
// What the program asks of the desktop about its frame window: whether one of its own
// windows is in front, and the desktop's size measures.
#include <cstdint>

#include "toolbox/MacTypes.h"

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
