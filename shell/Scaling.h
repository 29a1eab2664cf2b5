// shell/Scaling.h
#pragma once
// The worksheet zoom: worksheet coordinates to the screen at gCurrentScale percent, and
// back. A scale of 0 leaves coordinates as they are.
#include "toolbox/MacTypes.h"

// The zoom of the worksheet being drawn, in percent; 0 none. Panes with a scale
// environment set it when they are prepared (framework/views/CScaleEnvirons.h).
extern int16_t gCurrentScale;

// c * scale / 100, truncated, in 32 bits; ScaleWRect then adds 1 to bottom and right.
void ScaleWPoint(Point* p);
void ScaleWRect(Rect* r);
int32_t ScaleWValue(int32_t v);
// c * 100 / scale, truncated; no correction of bottom and right.
void InverseScaleWPoint(Point* p);
void InverseScaleWRect(Rect* r);
int32_t InverseScaleWValue(int32_t v);
