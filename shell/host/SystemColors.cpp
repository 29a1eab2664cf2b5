// shell/host/SystemColors.cpp
#include "shell/host/SystemColors.h"

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Derives the drawing colours from the fixed 8-bit ones. The background goes through HSV so that
// only its brightness changes, then becomes QuickDraw's current background colour.
constexpr int16_t kLighter = 2, kAsItIs = 3, kDarker = 4;
constexpr double kLighterFactor = 1.3, kDarkerFactor = 0.7;
constexpr uint16_t kBrightest = 65500;   // a lighter value never reaches full white

}  // namespace

RGBColor WidenColor(uint32_t rgb) {
    // 65535 / 255 is 257, so 0xF0 (240) becomes 61680 and 0xFF exactly 65535.
    auto widen = [](uint32_t c) { return static_cast<uint16_t>(c * 65535u / 255u); };
    return {widen(rgb >> 16 & 0xFF), widen(rgb >> 8 & 0xFF), widen(rgb & 0xFF)};
}

void SetBackgroundToWindowsSystemColor(int16_t mode) {
    if (mode != kLighter && mode != kAsItIs && mode != kDarker) return;
    RGBColor color = WidenColor(kMenuColor);
    if (mode != kAsItIs) {
        HSVColor hsv;
        RGB2HSV(&color, &hsv);
        const double value = hsv.value * (mode == kLighter ? kLighterFactor : kDarkerFactor);
        const long whole = static_cast<long>(value);
        // The menu grey's value of 61680 x 1.3 is 80184, past 16 bits; uncapped, the cast would
        // wrap it to 14648, a dark grey.
        hsv.value = static_cast<uint16_t>(mode == kLighter && whole > 65535 ? kBrightest : whole);
        HSV2RGB(&hsv, &color);
    }
    RGBBackColor(&color);
}

void ToolTipColor(RGBColor* color) { *color = WidenColor(kToolTipColor); }
