// plot/utilities/PlotUtilities.h
#pragma once
// What the plot model, the plot panes and the plot-drawing classes share: the plot record
// with its set-up functions, the rounding and logarithm rules of every mapping from
// real-world values to pixels, the plot palette and its conversions, and the NaN tests.
#include <cstdint>

#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// The axis record at the start of every plot model. Bounds hold real values, also on a
// logarithmic axis. The stored form (10-byte real slots) is the plot record's business.
struct OGPRecord {
    Rect plotRect;           // where series are drawn
    Rect outerRect;          // grows outward by the room of labels and titles
    double xMin, xMax;
    uint8_t xSet, xLog;
    double yMin, yMax;       // Y1
    uint8_t ySet, yLog;
    double y2Min, y2Max;
    uint8_t y2Set, y2Log;
    uint8_t y2InUse;
    uint8_t colorIndexesOK;
};

// Record set-up; the record is always the last argument.
void OGPPlotInit(OGPRecord* rec);
void OGPSetPlotRect(int16_t left, int16_t top, int16_t right, int16_t bottom, OGPRecord* rec);
void OGPSetXRealWorldBounds(double min, double max, OGPRecord* rec);
void OGPSetYRealWorldBounds(double min, double max, OGPRecord* rec);
// The smallest and largest of `n` values (n >= 1), skipping NaNs; a NaN first value
// starts the search at (1e308, -1e308) for X and (1e300, -1e300) for Y.
void OGPComputeXRealWorldBounds(int32_t n, const double* values, OGPRecord* rec);
void OGPComputeYRealWorldBounds(int32_t n, const double* values, OGPRecord* rec);

// Colour capability, from the application's screen state.
extern uint8_t gColorQuickdraw;
extern int16_t gPixelSize;
Boolean OGPColorQDExists();
Boolean OGPColorGrafPortIsTrue();
Boolean OGPColorIndexesOK();
int16_t depth();

// The plot palette: indexes 0 to 8 and 20 against the classic colour constants.
constexpr int16_t kPaletteCustom = 7;      // the object's own RGB colour
constexpr int16_t kPaletteGridGrey = 20;
int16_t CTab(int16_t value);               // constant -> palette index
int16_t TabC(int16_t index);               // palette index -> constant
RGBColor RGBTab(int16_t value);

// NaN tests: 0 for a number, the marked code 101 to 110 held in the low 16 bits, else 1
// (other NaNs and both infinities).
int32_t isItNan(double x);
int32_t isItNanD(double x);

void Str255Copy(unsigned char* destination, const unsigned char* source);
int32_t PascTrunc(double x);
// Truncates toward zero, then adds 1 when the fraction exceeds 0.49999999.
int32_t PascRound(double x);
bool OGPLargerThanMaxint(double x, const OGPRecord* rec);
double OGPLog(double x);        // log10; -1e300 for x <= 0
double OGPLogE(double x);       // the same base-10 logarithm, for axis bounds
double OGPTenToThe(double y);
bool OGPIsAPowerOfTen(double x);
double OGPFigureCurrentLogInc(double x, const OGPRecord* rec);
