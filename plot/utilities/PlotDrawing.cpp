// plot/utilities/PlotDrawing.cpp
#include "plot/utilities/PlotDrawing.h"

#include <cmath>

#include "framework/views/CPane.h"
#include "plot/utilities/PlotUtilities.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Resets the current port to the plots' plain black drawing state and draws one plot symbol around
// the pen. fixFont builds on plotterCleanHouse and adds the text settings. DrawSymbol reads the
// pen position once: filled squares and ovals use a rectangle centred on it, while line shapes are
// stroked with the pen itself, shifted by half its size. Line shapes leave the pen away from the
// centre, so a caller must place it again before the next symbol.
constexpr int16_t kPlotTextSize = 9;
constexpr int32_t kBlackColor = 33;

void Black() {
    // With Color QuickDraw, black is palette entry 0 set as RGB; otherwise it is the classic
    // constant 33, which the palette pairs with the same entry.
    if (gColorQuickdraw == 1) {
        const RGBColor black = RGBTab(0);
        RGBForeColor(&black);
    } else {
        ForeColor(kBlackColor);
    }
}

// The open triangle's path, relative to the pen, from its top corner.
void TrianglePath(int16_t s, int16_t h2, int16_t w2) {
    Move(static_cast<int16_t>(-w2), static_cast<int16_t>(-(h2 + s)));
    Line(static_cast<int16_t>(-s), static_cast<int16_t>(2 * s));
    Line(static_cast<int16_t>(2 * s), 0);
    Line(static_cast<int16_t>(-s), static_cast<int16_t>(-2 * s));
}

}  // namespace

void plotterCleanHouse() {
    Black();
    PenNormal();
}

void fixFont(uint8_t transparent) {
    plotterCleanHouse();
    TextMode(transparent != 0 ? srcOr : srcCopy);
    TextSize(kPlotTextSize);
    TextFont(applFont);
    TextFace(0);
}

void DrawSymbol(int16_t s, uint8_t shape, int16_t penHeight, int16_t penWidth, char ch) {
    if (s == 0 || shape > kSymbolBar) return;
    // QuickDraw's pen hangs right of and below its point, so strokes shift left and up by half the
    // pen to stay centred. Integer division makes that 0 for a pen of 1 and 1 for a pen of 3.
    const int16_t h2 = static_cast<int16_t>(penHeight / 2), w2 = static_cast<int16_t>(penWidth / 2);
    Point pen;
    GetPen(&pen);
    const int16_t h = pen.h, v = pen.v;
    Rect centred;
    MacSetRect(&centred, static_cast<int16_t>(h - s), static_cast<int16_t>(v - s), static_cast<int16_t>(h + s),
               static_cast<int16_t>(v + s));
    switch (shape) {
    case kSymbolDot:
        Line(0, 0);
        break;
    case kSymbolSquare: {
        const int16_t l = static_cast<int16_t>(h - s - w2), t = static_cast<int16_t>(v - s - h2);
        const int16_t r = static_cast<int16_t>(h + s - w2), b = static_cast<int16_t>(v + s - h2);
        MoveTo(l, t);
        MacLineTo(r, t);
        MacLineTo(r, b);
        MacLineTo(l, b);
        MacLineTo(l, t);
        break;
    }
    case kSymbolTriangle:
        TrianglePath(s, h2, w2);
        Move(0, s);
        break;
    case kSymbolCircle:
        FrameOval(&centred);
        break;
    case kSymbolPlus:
        Move(static_cast<int16_t>(-(w2 + s)), static_cast<int16_t>(-h2));
        Line(static_cast<int16_t>(2 * s), 0);
        Move(static_cast<int16_t>(-s), static_cast<int16_t>(-s));
        Line(0, static_cast<int16_t>(2 * s));
        break;
    case kSymbolFilledSquare:
        // The right and bottom edges are excluded: size 2 at (10, 10) paints pixels 8 to 11, four
        // a side, where the open square's strokes span five.
        PaintRect(&centred);
        break;
    case kSymbolFilledTriangle: {
        // While the polygon is open the triangle's lines are recorded instead of drawn. The handle
        // belongs to this case, which must kill it after the last use.
        PolyHandle poly = OpenPoly();
        TrianglePath(s, h2, w2);
        ClosePoly();
        FillPoly(poly, &gCarbonBlack);
        FramePoly(poly);
        KillPoly(poly);
        break;
    }
    case kSymbolFilledCircle:
        FrameOval(&centred);
        PaintOval(&centred);
        break;
    case kSymbolCharacter: {
        const KeptTextState kept;   // the plot's labels keep the mode their font was set with
        TextFont(applFont);
        TextSize(kPlotTextSize);
        TextFace(bold);
        TextMode(srcOr);
        Move(-2, 4);
        DrawChar(static_cast<unsigned char>(ch));
        break;
    }
    case kSymbolCross:
        Move(static_cast<int16_t>(-w2), static_cast<int16_t>(-h2));
        Move(static_cast<int16_t>(-s), static_cast<int16_t>(-s));
        Line(static_cast<int16_t>(2 * s), static_cast<int16_t>(2 * s));
        // Back by 1.7 s, not 2 s: the strokes cross right of centre.
        Move(static_cast<int16_t>(std::trunc(-1.7 * s)), 0);
        // For s = 3 the step back is -5.1 cut to -5, so this stroke starts one pixel right of the
        // first stroke's left end.
        Line(static_cast<int16_t>(2 * s), static_cast<int16_t>(-2 * s));
        break;
    case kSymbolBar:
        Move(static_cast<int16_t>(-w2), static_cast<int16_t>(-h2));
        Move(0, static_cast<int16_t>(-s));
        // The end caps keep their width of 4 at any size; only the stem grows, from -s to +s.
        Move(-2, 0);
        Line(4, 0);
        Move(-2, 0);
        Line(0, static_cast<int16_t>(2 * s));
        Move(-2, 0);
        Line(4, 0);
        break;
    default:
        break;
    }
}
