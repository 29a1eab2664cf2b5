// plot/series/OGPData.cpp
#include "plot/series/OGPData.h"

#include <cmath>
#include <limits>

#include "toolbox/quickdraw/QuickDraw.h"

// Holds the colour and pen state of a plot-drawing object and maps real-world values to 16-bit
// screen points. A trace calls SetUp, then MapFirstPoint, which computes the scale factors, then
// MapPoint for later points, which reuses them. Positions beyond 15000 pixels go through
// Normalize, which uses the neighbouring points to keep the direction of the line, and
// ScreenCoordinate rounds the result. The four factors are shared state: RealWorldToScreen
// recomputes them, and ScreenToRealWorld replaces them with inverse ones.
const Pattern kPlotBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kPlotDarkGray = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};
const Pattern kPlotGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kPlotLightGray = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

const Pattern& PlotPattern(int16_t pattern) {
    static const Pattern* const kPatterns[] = {&kPlotBlack, &kPlotDarkGray, &kPlotGray, &kPlotLightGray};
    return pattern >= 0 && pattern <= 3 ? *kPatterns[pattern] : kPlotBlack;
}

int16_t ScreenCoordinate(double x) {
    if (std::isnan(x)) return std::numeric_limits<int16_t>::min();
    // Beyond 32 bits the truncation is undefined; such a position is off every pane anyway.
    if (x > 2e9) x = 2e9;
    if (x < -2e9) x = -2e9;
    return static_cast<int16_t>(PascRound(x));
}

void OGPColorInfo::Init(CGrafData* plot, CPlotPane* aPane) {
    classicColor = blackColor;
    colorIndex = 0;
    rgbColor = RGBColor{0, 0, 0};
    useColorIndex = 0;
    colorKind = kColorDirect;
    plotModel = plot;
    pane = aPane;
}

void OGPColorInfo::SetColor(int32_t constant) {
    classicColor = constant;
    useColorIndex = 0;
    colorKind = kColorClassic;
}

void OGPColorInfo::SetColorIndex(int16_t index) {
    colorIndex = index;
    useColorIndex = 1;
    colorKind = kColorIndexed;
}

void OGPColorInfo::SetColorDirect(const RGBColor* rgb) {
    rgbColor = *rgb;
    useColorIndex = 1;
    colorKind = kColorDirect;
}

void OGPColorInfo::UseColor() {
    // Below 4 bits a pixel the palette index is ignored and the trace is drawn black on white.
    if (depth() >= 4) {
        const RGBColor fore = RGBTab(colorIndex);
        const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&fore);
        RGBBackColor(&white);
    } else {
        ForeColor(blackColor);
        BackColor(whiteColor);
    }
}

void OGPData::Init(CGrafData* plot, CPlotPane* aPane) {
    penWidth = penHeight = 1;
    hScale = vScale = hOffset = vOffset = 0.0;
    linePattern = kPlotBlack;
    OGPColorInfo::Init(plot, aPane);
}

void OGPData::SetLineSize(int16_t width, int16_t height) {
    penWidth = width;
    penHeight = height;
}

void OGPData::SetLinePattern(Pattern pattern) { linePattern = pattern; }

void OGPData::SetUp(OGPRecord*) {
    PenNormal();
    PenSize(penWidth, penHeight);
    PenPat(&linePattern);
    if (useColorIndex) {
        // The direct colour counts for this one index; with another index SetColorDirect has no
        // effect on the pen, although it sets useColorIndex.
        if (colorIndex == kPaletteCustom)
            RGBForeColor(&rgbColor);
        else
            UseColor();
    } else {
        ForeColor(classicColor);
    }
}

// For a plot rectangle from 65 to 335 and X from 0 to 10, hScale is 27 and hOffset 65, so x = 5
// maps to 200. The vertical offset starts from the bottom edge and ScreenV subtracts, because
// screen rows grow downward.
void OGPData::ComputeFactors(const OGPRecord* rec) {
    const Rect& r = rec->plotRect;
    hScale = (r.right - r.left) / (rec->xMax - rec->xMin);
    vScale = (r.bottom - r.top) / (rec->yMax - rec->yMin);
    hOffset = r.left - hScale * rec->xMin;
    vOffset = r.bottom + vScale * rec->yMin;
}

namespace {

// The slope toward a neighbour; 0 when it is no number (a neighbour at the same place).
double Slope(double m) { return isItNanD(m) ? 0.0 : m; }

// Both comparisons are false for a NaN, so a NaN skips the clipping and reaches ScreenCoordinate
// unchanged.
bool Outside(double c) { return c > kClipLimit || c < -kClipLimit; }

}  // namespace

// Slides the middle point back along the segment to the neighbour on the inner side, first
// horizontally, then vertically. The slopes carry a reversed sign, which the subtraction undoes:
// from (0, 0) to (20000, 200) with the next point further right, m is -0.01 and V2 becomes 200 -
// (-5000)(-0.01) = 150 at H2 = 15000.
void OGPData::Normalize(double H1, double V1, double H2, double V2, double H3, double V3, double* h, double* v,
                        OGPRecord*) {
    if (H2 > kClipLimit) {
        const double m = Slope(H3 > H2 ? (V2 - V1) / (H1 - H2) : (V2 - V3) / (H3 - H2));
        V2 = V2 - (kClipLimit - H2) * m;
        H2 = kClipLimit;
    }
    if (H2 < -kClipLimit) {
        const double m = Slope(H3 > H2 ? (V2 - V3) / (H3 - H2) : (V2 - V1) / (H1 - H2));
        V2 = V2 - (-kClipLimit - H2) * m;
        H2 = -kClipLimit;
    }
    if (V2 > kClipLimit) {
        const double m = Slope(V3 > V2 ? (H1 - H2) / (V2 - V1) : (H3 - H2) / (V2 - V3));
        H2 = H2 - (kClipLimit - V2) * m;
        V2 = kClipLimit;
    }
    if (V2 < -kClipLimit) {
        const double m = Slope(V3 > V2 ? (H3 - H2) / (V2 - V3) : (H1 - H2) / (V2 - V1));
        H2 = H2 - (-kClipLimit - V2) * m;
        V2 = -kClipLimit;
    }
    *h = std::fmax(-kClampLimit, std::fmin(kClampLimit, H2));
    *v = std::fmax(-kClampLimit, std::fmin(kClampLimit, V2));
    // fmin and fmax return their other argument when one is a NaN, so the clamp would turn a
    // missing value into a real position.
    if (std::isnan(H2)) *h = H2;
    if (std::isnan(V2)) *v = V2;
}

void OGPData::RealWorldToScreen(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h,
                                int16_t* v, OGPRecord* rec) {
    ComputeFactors(rec);
    const double H1 = ScreenH(x1), V1 = ScreenV(y1), H3 = ScreenH(x3), V3 = ScreenV(y3);
    double H2 = ScreenH(x2), V2 = ScreenV(y2);
    double nh, nv;
    // Just the coordinate that is out of range is replaced, and the horizontal test then works
    // with the new V2.
    if (Outside(V2)) {
        Normalize(H1, V1, H2, V2, H3, V3, &nh, &nv, rec);
        V2 = nv;
    }
    if (Outside(H2)) {
        Normalize(H1, V1, H2, V2, H3, V3, &nh, &nv, rec);
        H2 = nh;
    }
    *h = ScreenCoordinate(H2);
    *v = ScreenCoordinate(V2);
}

void OGPData::ScreenToRealWorld(int16_t h, int16_t v, double* x, double* y, OGPRecord* rec) {
    const Rect& r = rec->plotRect;
    const double xPerPixel = (rec->xMax - rec->xMin) / (r.right - r.left);
    const double yPerPixel = (rec->yMax - rec->yMin) / (r.bottom - r.top);
    *x = rec->xMin + (h - r.left) * xPerPixel;
    *y = rec->yMin + (r.bottom - v) * yPerPixel;
    // A MapPoint after this call would map with inverse factors; MapFirstPoint has to come first.
    hScale = xPerPixel;
    vScale = yPerPixel;
    hOffset = rec->xMin - r.left * xPerPixel;
    vOffset = rec->yMin + r.bottom * yPerPixel;
}

void OGPData::ClipAndRound(double H1, double V1, double H2, double V2, double H3, double V3, int16_t* h,
                           int16_t* v, uint8_t keepH, OGPRecord* rec) {
    if (Outside(H2) || Outside(V2)) {
        double nh, nv;
        Normalize(H1, V1, H2, V2, H3, V3, &nh, &nv, rec);
        V2 = nv;
        // Time plots pass keepH, so a value far off the scale changes its height but not its place
        // in time.
        if (!keepH) H2 = nh;
    }
    *h = ScreenCoordinate(H2);
    *v = ScreenCoordinate(V2);
}

void OGPData::MapFirstPoint(double, double, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                            uint8_t keepH, OGPRecord* rec) {
    if (isItNanD(x3)) x3 = x2;
    if (isItNanD(y3)) y3 = y2;
    ComputeFactors(rec);
    const double H2 = ScreenH(x2), V2 = ScreenV(y2), H3 = ScreenH(x3), V3 = ScreenV(y3);
    // The previous point is the next one mirrored through this one.
    ClipAndRound(2 * H2 - H3, 2 * V2 - V3, H2, V2, H3, V3, h, v, keepH, rec);
}

void OGPData::MapPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                       uint8_t keepH, OGPRecord* rec) {
    if (isItNanD(x1)) x1 = x2;
    if (isItNanD(y1)) y1 = y2;
    if (isItNanD(x3)) x3 = x2;
    if (isItNanD(y3)) y3 = y2;
    ClipAndRound(ScreenH(x1), ScreenV(y1), ScreenH(x2), ScreenV(y2), ScreenH(x3), ScreenV(y3), h, v, keepH, rec);
}
