// framework/views/CBoringPane.cpp
#include "framework/views/CBoringPane.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Paints the area it is asked to draw in one fixed colour, then puts back the port's own
// foreground colour, so that drawing after it is not tinted.
DEFINE_CLASS_INFO(CBoringPane, CPane)

namespace {
constexpr int16_t kBoringSize = 2000;
}

void CBoringPane::IBoringPane(CView* anEnclosure, CBureaucrat* aSupervisor, RGBColor aColor) {
    color = aColor;
    IPane(anEnclosure, aSupervisor, kBoringSize, kBoringSize, 0, 0, sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(true);
}

void CBoringPane::Draw(Rect* area) {
    RGBColor saved{};
    GetForeColor(&saved);
    RGBForeColor(&color);
    FillRect(area, &gCarbonBlack);
    RGBForeColor(&saved);
}
