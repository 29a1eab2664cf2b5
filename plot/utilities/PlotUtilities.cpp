// plot/utilities/PlotUtilities.cpp
#include "plot/utilities/PlotUtilities.h"

#include <cfloat>
#include <cmath>
#include <cstring>

uint8_t gColorQuickdraw = 1;
int16_t gPixelSize = 32;

void OGPPlotInit(OGPRecord* rec) {
    rec->colorIndexesOK = OGPColorIndexesOK() ? 1 : 0;
    rec->xMin = rec->xMax = rec->yMin = rec->yMax = 0.0;
    rec->xSet = rec->ySet = 0;
}

void OGPSetPlotRect(int16_t left, int16_t top, int16_t right, int16_t bottom, OGPRecord* rec) {
    rec->plotRect = Rect{top, left, bottom, right};
    rec->outerRect = rec->plotRect;
}

void OGPSetXRealWorldBounds(double min, double max, OGPRecord* rec) {
    rec->xMin = min;
    rec->xMax = max;
    rec->xSet = 1;
}

void OGPSetYRealWorldBounds(double min, double max, OGPRecord* rec) {
    rec->yMin = min;
    rec->yMax = max;
    rec->ySet = 1;
}

namespace {

// The smallest and largest of values [from, n) that are numbers (a NaN code or an
// infinity has its exponent all ones and is skipped), starting from lo and hi; the first
// of equal values wins, as a strict comparison keeps it.
void ScanBounds(int32_t from, int32_t n, const double* values, double& lo, double& hi) {
    for (int32_t i = from; i < n; ++i) {
        const double v = values[i];
        if (isItNanD(v) != 0) continue;
        if (v > hi) hi = v;
        if (v < lo) lo = v;
    }
}

void ComputeBounds(int32_t n, const double* values, double emptyMin, double* min, double* max) {
    double lo = values[0], hi = values[0];
    if (isItNan(values[0]) != 0) {
        lo = emptyMin;
        hi = -emptyMin;
    }
    // An autoscale reads every point of a run: the values are taken in independent lanes,
    // which the compiler keeps in vector registers. Equal values are equal bit for bit
    // except 0.0 and -0.0, so the lanes' result is the one-by-one scan's unless a bound is
    // a zero, whose sign only that scan knows.
    constexpr int32_t kLanes = 8;
    double los[kLanes], his[kLanes];
    for (int32_t k = 0; k < kLanes; ++k) {
        los[k] = lo;
        his[k] = hi;
    }
    int32_t i = 1;
    for (; i + kLanes <= n; i += kLanes) {
        for (int32_t k = 0; k < kLanes; ++k) {
            const double v = values[i + k];
            const bool number = std::fabs(v) <= DBL_MAX;
            his[k] = number && v > his[k] ? v : his[k];
            los[k] = number && v < los[k] ? v : los[k];
        }
    }
    double laneLo = lo, laneHi = hi;
    for (int32_t k = 0; k < kLanes; ++k) {
        if (his[k] > laneHi) laneHi = his[k];
        if (los[k] < laneLo) laneLo = los[k];
    }
    if (laneLo == 0.0 || laneHi == 0.0) {
        ScanBounds(1, n, values, lo, hi);
    } else {
        lo = laneLo;
        hi = laneHi;
        ScanBounds(i, n, values, lo, hi);
    }
    *min = lo;
    *max = hi;
}

}  // namespace

void OGPComputeXRealWorldBounds(int32_t n, const double* values, OGPRecord* rec) {
    ComputeBounds(n, values, 1e308, &rec->xMin, &rec->xMax);
    rec->xSet = 1;
}

void OGPComputeYRealWorldBounds(int32_t n, const double* values, OGPRecord* rec) {
    ComputeBounds(n, values, 1e300, &rec->yMin, &rec->yMax);
    rec->ySet = 1;
}

Boolean OGPColorQDExists() { return gColorQuickdraw; }
Boolean OGPColorGrafPortIsTrue() { return true; }
Boolean OGPColorIndexesOK() { return OGPColorQDExists() && OGPColorGrafPortIsTrue(); }
int16_t depth() { return gPixelSize; }

namespace {

// The palette as data: index, classic constant, RGB.
struct PaletteEntry {
    int16_t index;
    int16_t constant;
    RGBColor rgb;
};
constexpr PaletteEntry kPalette[] = {
    {0, 33, {0x0000, 0x0000, 0x0000}},  {1, 69, {0xFC00, 0xF37D, 0x052F}},
    {2, 137, {0xF2D7, 0x0856, 0x84EC}}, {3, 205, {0xDD6B, 0x08C2, 0x06A2}},
    {4, 273, {0x0241, 0xAB54, 0xEAFF}}, {5, 341, {0x0000, 0x8000, 0x11B0}},
    {6, 409, {0x0000, 0x0000, 0xD400}}, {7, 7, {0x0000, 0x0000, 0x0000}},
    {8, 30, {0xFFFF, 0xFFFF, 0xFFFF}},  {20, 33, {0xC200, 0xC200, 0xC200}},
};

}  // namespace

int16_t CTab(int16_t value) {
    if (value >= 0 && value <= 8) return value;
    for (const PaletteEntry& e : kPalette)
        if (e.constant == value && e.index != kPaletteCustom && e.index != kPaletteGridGrey) return e.index;
    return 0;
}

int16_t TabC(int16_t index) {
    // White and the grid grey have no classic constant of their own here: black.
    if (index >= 0 && index <= 7) return kPalette[index].constant;
    for (const PaletteEntry& e : kPalette)
        if (e.index <= 6 && e.constant == index) return index;
    return 33;
}

RGBColor RGBTab(int16_t value) {
    for (const PaletteEntry& e : kPalette)
        if (e.index == value) return e.rgb;
    if (value != kPaletteCustom)
        for (const PaletteEntry& e : kPalette)
            if (e.constant == value && e.index != kPaletteGridGrey) return e.rgb;
    return RGBColor{0, 0, 0};
}

int32_t isItNan(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, 8);
    if (((bits >> 52) & 0x7FF) != 0x7FF) return 0;
    const int16_t k = static_cast<int16_t>(bits & 0xFFFF);
    return k > 100 && k <= 110 ? k : 1;
}

int32_t isItNanD(double x) { return isItNan(x); }

void Str255Copy(unsigned char* destination, const unsigned char* source) {
    if (destination == nullptr || source == nullptr) return;
    std::memmove(destination, source, size_t{source[0]} + 1);
}

int32_t PascTrunc(double x) { return static_cast<int32_t>(std::trunc(x)); }

int32_t PascRound(double x) {
    const int32_t t = PascTrunc(x);
    return x - t > 0.49999999 ? t + 1 : t;
}

bool OGPLargerThanMaxint(double x, const OGPRecord*) { return std::fabs(x) > 32767.0; }

double OGPLog(double x) {
    if (std::isnan(x)) return x;
    return x > 0.0 ? std::log10(x) : -1e300;
}

double OGPLogE(double x) { return OGPLog(x); }

double OGPTenToThe(double y) {
    // e^(2.302585092994 y) taken as 2^(y' log2 e) in extended precision.
    const long double t = 2.302585092994L * static_cast<long double>(y);
    return static_cast<double>(std::exp2l(t * 1.4426950408889634073599246810018921L));
}

bool OGPIsAPowerOfTen(double x) {
    if (!(x > 0.0)) return false;
    const double l = std::log10(x);
    return std::fabs(l - PascRound(l)) < 0.01;
}

double OGPFigureCurrentLogInc(double x, const OGPRecord*) {
    const double e = std::log(x) / std::log(10.0);
    double k;
    if (e >= 0.0) {
        k = std::trunc(e);
    } else {
        const double a = std::fabs(e);
        k = a - std::trunc(a) > 1e-300 ? -(std::trunc(a) + 1.0) : -a;
    }
    // In extended precision, so that whole powers of ten come out exact (10^1 is 10, not
    // 10.000000000000002, which would misplace the first decade step of an axis).
    return static_cast<double>(std::exp(static_cast<long double>(k) * 2.30258509299404568401799145468436421L));
}
