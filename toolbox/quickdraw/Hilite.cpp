// toolbox/quickdraw/Hilite.cpp
// The highlight: its colour (the port's, starting from the system's) and the hilite bit
// that turns the next XOR or invert drawing into the hilite transfer mode.
#include "toolbox/quickdraw/QDInternal.h"

namespace {

uint8_t gHiliteMode = 0xFF;                       // bit hiliteBit set: no highlight pending
RGBColor gHiliteRGB{0, 0, 0xFFFF};

}  // namespace

namespace qdraw {

void TakeHiliteMode(Ink& ink) {
    if (gHiliteMode & (1u << hiliteBit)) return;
    gHiliteMode = static_cast<uint8_t>(gHiliteMode | (1u << hiliteBit));    // one drawing only
    if (ink.invertOnly) {
        ink.invertOnly = false;
        ink.mode = hilite;
        ink.pat = qd.black;
        ink.colorPat = nullptr;
    } else if (ink.mode == srcXor || ink.mode == patXor) {
        ink.mode = hilite;
        ink.colorPat = nullptr;
    }
}

}  // namespace qdraw

UInt8 LMGetHiliteMode() { return gHiliteMode; }
void LMSetHiliteMode(UInt8 value) { gHiliteMode = value; }

void LMGetHiliteRGB(RGBColor* color) {
    if (color != nullptr) *color = gHiliteRGB;
}
void LMSetHiliteRGB(const RGBColor* color) {
    if (color != nullptr) gHiliteRGB = *color;
}

void HiliteColor(const RGBColor* color) {
    if (GrafPtr p = qdraw::Port(); p != nullptr && color != nullptr) p->rgbHiliteColor = *color;
}
void GetHiliteColor(RGBColor* color) {
    GrafPtr p = qdraw::Port();
    if (color != nullptr) *color = p != nullptr ? p->rgbHiliteColor : gHiliteRGB;
}
