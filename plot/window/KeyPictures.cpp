// plot/window/KeyPictures.cpp
#include "plot/window/KeyPictures.h"

#include <iterator>

#include "blockcall/NumberFormat.h"
#include "plot/utilities/PlotDrawing.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kLastStyle = 2, kLastSymbol = 10, kLastFormat = 3;
constexpr int16_t kSymbolSize = 3;
constexpr double kFormatSample = 1.5;   // 1.5, 1.50, 2, 1.5e+00: the formats tell apart
constexpr int16_t kFormatTextSize = 7;

// A little trace through four points of the box: straight (style 0), in steps (style 1)
// or its points alone (style 2), as the plot draws its lines.
void DrawStyle(int16_t style, const Rect& box) {
    const int16_t l = box.left, t = box.top, b = box.bottom;
    const Point points[] = {{static_cast<int16_t>(b - 3), static_cast<int16_t>(l + 1)},
                            {static_cast<int16_t>(t + 5), static_cast<int16_t>(l + 5)},
                            {static_cast<int16_t>(b - 5), static_cast<int16_t>(l + 9)},
                            {static_cast<int16_t>(t + 2), static_cast<int16_t>(l + 13)}};
    if (style == 2) {
        for (const Point& p : points) {
            const Rect dot{p.v, p.h, static_cast<int16_t>(p.v + 2), static_cast<int16_t>(p.h + 2)};
            PaintRect(&dot);
        }
        return;
    }
    MoveTo(points[0].h, points[0].v);
    for (size_t i = 1; i < std::size(points); ++i) {
        if (style == 1) MacLineTo(points[i].h, points[i - 1].v);
        MacLineTo(points[i].h, points[i].v);
    }
}

// The sample number as the format writes it, small enough for the exponent form to fit
// the cell, and never drawn past it.
void DrawFormat(int16_t format, const Rect& box) {
    fixFont(1);
    TextSize(kFormatTextSize);
    Str255 text{};
    myFormatter(kFormatSample, format, text, &box, 0, 0);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle inBox = NewRgn();
    RectRgn(inBox, &box);
    SectRgn(inBox, saved, inBox);
    SetClip(inBox);
    MoveTo(static_cast<int16_t>(box.left + 1), static_cast<int16_t>(box.bottom - 4));
    DrawString(text);
    SetClip(saved);
    DisposeRgn(inBox);
    DisposeRgn(saved);
}

}  // namespace

void DrawKeyPicture(KeyPicture kind, int16_t value, const Rect& box) {
    PenNormal();
    ForeColor(blackColor);
    switch (kind) {
    case KeyPicture::kStyle:
        if (value >= 0 && value <= kLastStyle) DrawStyle(value, box);
        break;
    case KeyPicture::kSymbol:
        // Symbol 0 marks no point on a line: its picture is empty.
        if (value <= kSymbolDot || value > kLastSymbol) break;
        MoveTo(static_cast<int16_t>((box.left + box.right) / 2), static_cast<int16_t>((box.top + box.bottom) / 2));
        if (value == kSymbolCharacter) fixFont(1);
        DrawSymbol(kSymbolSize, static_cast<uint8_t>(value), 1, 1, 'a');
        break;
    case KeyPicture::kFormat:
        if (value >= 0 && value <= kLastFormat) DrawFormat(value, box);
        break;
    }
    PenNormal();
}
