// toolbox/quickdraw/Colors.cpp
// Foreground and background colours (classic and RGB), pixels, and the HSV model.
#include <algorithm>
#include <cmath>

#include "toolbox/quickdraw/QDInternal.h"

namespace {

// Keeps a port's foreground and background colours in two forms side by side, a classic number and
// an RGB triple, and converts between RGB and HSV. Setting one form also writes the other: a
// number is looked up in the table, and an RGB value is matched to the nearest entry. Single
// pixels are read straight from the port's bitmap but written through PaintBands, the path that
// shapes take. The setters and getters work on the current port and do nothing without one.
struct ClassicColor {
    int32_t number;
    RGBColor rgb;
};
// The eight classic colours as Color QuickDraw shows them.
constexpr ClassicColor kClassicColors[] = {
    {blackColor, {0x0000, 0x0000, 0x0000}},   {whiteColor, {0xFFFF, 0xFFFF, 0xFFFF}},
    {redColor, {0xDD6B, 0x08C2, 0x06A2}},     {greenColor, {0x0000, 0x8000, 0x11B0}},
    {blueColor, {0x0000, 0x0000, 0xD400}},    {cyanColor, {0x0241, 0xAB54, 0xEAFF}},
    {magentaColor, {0xF2D7, 0x0856, 0x84EC}}, {yellowColor, {0xFC00, 0xF37D, 0x052F}},
};

// A number that is not one of the eight gives black, as the planes would.
RGBColor ClassicRGB(int32_t color) {
    for (const ClassicColor& c : kClassicColors)
        if (c.number == color) return c.rgb;
    return RGBColor{0, 0, 0};
}

// Picks the smallest squared distance over the three channels. Pure red {0xFFFF, 0, 0} is about 86
// million from redColor and over a billion from magenta and yellow, so it gives redColor. On a tie
// the earlier table entry stays, as the test is strict.
int32_t NearestClassic(const RGBColor& rgb) {
    int32_t best = blackColor;
    int64_t bestD = INT64_MAX;
    for (const ClassicColor& c : kClassicColors) {
        // Three squares of up to 65535 add up to about 12.9 billion, too much for 32 bits.
        const int64_t dr = int64_t{c.rgb.red} - rgb.red, dg = int64_t{c.rgb.green} - rgb.green,
                      db = int64_t{c.rgb.blue} - rgb.blue;
        const int64_t d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = c.number;
        }
    }
    return best;
}

}  // namespace

void ForeColor(int32_t color) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr) return;
    p->fgColor = color;
    p->rgbFgColor = ClassicRGB(color);
}

void BackColor(int32_t color) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr) return;
    p->bkColor = color;
    p->rgbBkColor = ClassicRGB(color);
}

void RGBForeColor(const RGBColor* color) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || color == nullptr) return;
    p->rgbFgColor = *color;
    // The classic number is only an approximation; the exact colour stays in rgbFgColor, which is
    // what GetForeColor returns.
    p->fgColor = NearestClassic(*color);
}

void RGBBackColor(const RGBColor* color) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || color == nullptr) return;
    p->rgbBkColor = *color;
    p->bkColor = NearestClassic(*color);
}

void GetForeColor(RGBColor* color) {
    if (GrafPtr p = qdraw::Port(); p != nullptr && color != nullptr) *color = p->rgbFgColor;
}

void GetBackColor(RGBColor* color) {
    if (GrafPtr p = qdraw::Port(); p != nullptr && color != nullptr) *color = p->rgbBkColor;
}

void OpColor(const RGBColor* color) {
    if (GrafPtr p = qdraw::Port(); p != nullptr && color != nullptr) p->rgbOpColor = *color;
}

void InvertColor(RGBColor* color) {
    if (color == nullptr) return;
    // The cast drops the high bits that ~ sets once the channel has been promoted to int.
    color->red = static_cast<uint16_t>(~color->red);
    color->green = static_cast<uint16_t>(~color->green);
    color->blue = static_cast<uint16_t>(~color->blue);
}

// Direct pixels show every grey, so the mid colour is exact.
Boolean GetGray(GDHandle /*device*/, const RGBColor* bk, RGBColor* fg) {
    if (bk == nullptr || fg == nullptr) return false;
    // Two channels can add up to 131070, hence the 32-bit sum. Odd sums round down, so 0xFFFF and
    // 0 meet at 0x7FFF.
    fg->red = static_cast<uint16_t>((uint32_t{bk->red} + fg->red) / 2);
    fg->green = static_cast<uint16_t>((uint32_t{bk->green} + fg->green) / 2);
    fg->blue = static_cast<uint16_t>((uint32_t{bk->blue} + fg->blue) / 2);
    return true;
}

void RGB2HSV(const RGBColor* rgb, HSVColor* hsv) {
    if (rgb == nullptr || hsv == nullptr) return;
    const double r = rgb->red / 65535.0, g = rgb->green / 65535.0, b = rgb->blue / 65535.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), delta = mx - mn;
    double h = 0;
    // Greys have no spread between channels; they keep hue 0 and skip a division by zero.
    if (delta > 0) {
        if (mx == r) h = (g - b) / delta;
        else if (mx == g) h = 2 + (b - r) / delta;
        else h = 4 + (r - g) / delta;
        h /= 6;
        // Red as the largest channel with more blue than green gives a negative hue. Channels 1,
        // 0, 0.5 give -0.5 / 6, which wraps to 0.9167 and is stored as 60074.
        if (h < 0) h += 1;
    }
    const double s = mx > 0 ? delta / mx : 0;
    hsv->hue = static_cast<uint16_t>(std::lround(h * 65535) & 0xFFFF);
    hsv->saturation = static_cast<uint16_t>(std::lround(s * 65535));
    hsv->value = static_cast<uint16_t>(std::lround(mx * 65535));
}

void HSV2RGB(const HSVColor* hsv, RGBColor* rgb) {
    if (hsv == nullptr || rgb == nullptr) return;
    const double h = hsv->hue / 65535.0 * 6, s = hsv->saturation / 65535.0, v = hsv->value / 65535.0;
    // Hue 0xFFFF is a full turn and makes h exactly 6; the remainder brings it back to sector 0,
    // the same red as hue 0.
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    // p is the lowest channel, q falls across a sector and t rises. With s and v at 1 and h at
    // 0.5, p is 0 and t is 0.5, so sector 0 gives the orange 1, 0.5, 0.
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 0: r = v; g = t; b = p; break;
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
    }
    rgb->red = static_cast<uint16_t>(std::lround(r * 65535));
    rgb->green = static_cast<uint16_t>(std::lround(g * 65535));
    rgb->blue = static_cast<uint16_t>(std::lround(b * 65535));
}

// Pixels outside the port's bitmap read as white and are not written.
void GetCPixel(int16_t h, int16_t v, RGBColor* cPix) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || cPix == nullptr) return;
    const qdraw::Target t = qdraw::TargetOf(&p->portBits);
    const Point pt{v, h};
    *cPix = (t.Valid() && PtInRect(pt, &t.bounds)) ? qdraw::ToRGB(t.Get(h, v)) : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void SetCPixel(int16_t h, int16_t v, const RGBColor* cPix) {
    GrafPtr p = qdraw::Port();
    if (p == nullptr || cPix == nullptr) return;
    qdraw::Ink ink;
    ink.mode = srcCopy;
    // A solid pattern with srcCopy lays down the plain foreground, so the port's own pen pattern
    // and mode play no part.
    ink.pat = qd.black;
    ink.fg = qdraw::ToPixel(*cPix);
    qdraw::PaintBands(p, qdraw::Bands::FromRect(h, v, h + 1, v + 1), ink);
}

Boolean GetPixel(int16_t h, int16_t v) {
    RGBColor c{};
    GetCPixel(h, v, &c);
    // Every colour but full white counts as set, light tints included. A point outside the bitmap
    // reads as white and so gives false.
    return !(c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF);
}
