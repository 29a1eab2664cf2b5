// plot/axes/OGPXLabel.cpp
#include "plot/axes/OGPXLabel.h"

#include "framework/views/CPane.h"
#include "plot/axes/OGPGrid.h"
#include "toolbox/quickdraw/QuickDraw.h"

void OGPXLabel::Init(CGrafData* plot, CPlotPane* aPane) {
    // A Pascal string keeps its length in the first byte, so this makes the title empty.
    text[0] = 0;
    font = applFont;
    face = 0;
    side = kXBottom;
    size = 9;
    spacing = 1;
    OGPColorInfo::Init(plot, aPane);
}

void OGPXLabel::SetText(ConstStr255Param newText) { Str255Copy(text, newText); }

// Leaves font, size and face set in the port, and Draw depends on that effect as well as on the
// result.
int16_t OGPXLabel::Ascent() const {
    TextFont(font);
    TextSize(size);
    TextFace(face);
    FontInfo info;
    GetFontInfo(&info);
    return info.ascent;
}

int16_t OGPXLabel::TopExtent() { return side == kXTop || side == kXBoth ? static_cast<int16_t>(Ascent() + spacing) : 0; }

int16_t OGPXLabel::BottomExtent() {
    return side == kXBottom || side == kXBoth ? static_cast<int16_t>(Ascent() + spacing) : 0;
}

void OGPXLabel::Draw(OGPRecord* rec) {
    if (useColorIndex && OGPColorIndexesOK())
        UseColor();
    else
        ForeColor(classicColor);
    // Must precede StringWidth and DrawString, because it selects the font they use.
    const int16_t ascent = Ascent();
    TextMode(srcOr);
    const int16_t w = StringWidth(text);
    // Centred on the plot rectangle, not the outer one: edges 100 and 300 with width 50 give 175.
    const int16_t h = static_cast<int16_t>((rec->plotRect.left + rec->plotRect.right - w) / 2);
    if (side == kXBottom || side == kXBoth) {
        MoveTo(h, static_cast<int16_t>(rec->outerRect.bottom + spacing + ascent));
        DrawString(text);
        // A label drawn later on this side starts from the moved edge, so titles stack outward in
        // drawing order.
        rec->outerRect.bottom += spacing + ascent;
    }
    if (side == kXTop || side == kXBoth) {
        // The baseline sits above the edge by the spacing, so the ascent matters only for moving
        // the edge afterwards.
        MoveTo(h, static_cast<int16_t>(rec->outerRect.top - spacing));
        DrawString(text);
        rec->outerRect.top -= ascent + spacing;
    }
    PenSize(1, 1);
    PenPat(&gCarbonBlack);
}

void OGPFrame::Init(CGrafData* plot, CPlotPane* aPane) {
    thickness = 2;
    OGPColorInfo::Init(plot, aPane);
}

void OGPFrame::Draw(OGPRecord* rec) {
    if (useColorIndex && OGPColorIndexesOK()) {
        const RGBColor black = RGBTab(0);
        RGBForeColor(&black);
    } else {
        ForeColor(blackColor);
    }
    Rect& r = rec->plotRect;
    // A negative inset enlarges the rectangle, and the frame is painted inward from its edge:
    // thickness 2 grows it by 1, and thickness 1 leaves it unchanged.
    MacInsetRect(&r, static_cast<int16_t>(1 - thickness), static_cast<int16_t>(1 - thickness));
    PenSize(thickness, thickness);
    MacFrameRect(&r);
    // r refers to the record's own rectangle, so the exact opposite inset must follow, or
    // everything drawn later would use the enlarged plot area.
    MacInsetRect(&r, static_cast<int16_t>(thickness - 1), static_cast<int16_t>(thickness - 1));
}
