// shell/host/SystemColors.h
#pragma once
// The desktop colours that the program's own drawing follows: the menu colour under tool
// windows and the tool-tip background. A Linux desktop gives no such colours to a
// program, so they are the light theme's fixed ones.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// The 8-bit colours: menus (0xF0F0F0) and tool tips (0xFFFFE1).
constexpr uint32_t kMenuColor = 0xF0F0F0;
constexpr uint32_t kToolTipColor = 0xFFFFE1;

// Each 8-bit component c widened to 16 bits as c x 65535 / 255.
RGBColor WidenColor(uint32_t rgb);
// Sets the background colour from the menu colour: mode 2 lighter (its value x 1.3, at
// most 65500), mode 3 as it is, mode 4 darker (x 0.7); other modes do nothing.
void SetBackgroundToWindowsSystemColor(int16_t mode);
// The tool-tip background as a 16-bit-per-component colour.
void ToolTipColor(RGBColor* color);
