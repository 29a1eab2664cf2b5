// plot/series/OGPData.h
#pragma once
// The root of the plot-drawing objects (a colour, the plot model and pane they serve) and
// the mapping of real-world values to screen points with its clipping rule. Plain
// classes: the plot pane makes them with new and frees them with delete.
#include <cstdint>

#include "plot/utilities/PlotUtilities.h"
#include "toolbox/quickdraw/QDTypes.h"

class CGrafData;
class CPlotPane;

// The picture comments that bracket every trace and axis decoration in a plot picture.
constexpr int16_t kPicGroupBegin = 140;
constexpr int16_t kPicGroupEnd = 141;

// Pen patterns of the signal patterns 0 to 3.
extern const Pattern kPlotBlack;
extern const Pattern kPlotDarkGray;
extern const Pattern kPlotGray;
extern const Pattern kPlotLightGray;
const Pattern& PlotPattern(int16_t pattern);   // 0-3; black otherwise

// How a colour was last set.
enum ColorKind : int16_t { kColorClassic = 1, kColorIndexed = 2, kColorDirect = 3 };

class OGPColorInfo {
public:
    virtual ~OGPColorInfo() = default;
    virtual void Init(CGrafData* plot, CPlotPane* pane);

    void SetColor(int32_t constant);
    void SetColorIndex(int16_t index);
    void SetColorDirect(const RGBColor* rgb);   // the index stays; 7 makes it count
    void UseColor();

    int32_t classicColor;
    int16_t colorIndex;
    RGBColor rgbColor;
    uint8_t useColorIndex;
    int16_t colorKind;
    CGrafData* plotModel;
    CPlotPane* pane;
};

class OGPData : public OGPColorInfo {
public:
    void Init(CGrafData* plot, CPlotPane* pane) override;
    virtual void SetLineSize(int16_t width, int16_t height);
    virtual void SetLinePattern(Pattern pattern);
    // The screen point of (x2, y2); its neighbours serve only the clipping.
    virtual void RealWorldToScreen(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h,
                                   int16_t* v, OGPRecord* rec);
    // Overwrites the mapping factors with the inverse ones.
    virtual void ScreenToRealWorld(int16_t h, int16_t v, double* x, double* y, OGPRecord* rec);
    // The first point of a trace: computes the mapping factors. (x1, y1) is not read.
    virtual void MapFirstPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h,
                               int16_t* v, uint8_t keepH, OGPRecord* rec);
    // Any later point, with the factors of the last MapFirstPoint.
    virtual void MapPoint(double x1, double y1, double x2, double y2, double x3, double y3, int16_t* h, int16_t* v,
                          uint8_t keepH, OGPRecord* rec);
    virtual void SetUp(OGPRecord* rec);
    // Moves a far screen position along its segment to within 15000 pixels, then clamps
    // both coordinates to 30000.
    virtual void Normalize(double H1, double V1, double H2, double V2, double H3, double V3, double* h, double* v,
                           OGPRecord* rec);

    int16_t penWidth;
    int16_t penHeight;
    Pattern linePattern;
    double hScale, vScale, hOffset, vOffset;

protected:
    void ComputeFactors(const OGPRecord* rec);
    double ScreenH(double x) const { return hOffset + hScale * x; }
    double ScreenV(double y) const { return vOffset - vScale * y; }
    // Clips and rounds (H2, V2) between the real previous and next screen points.
    void ClipAndRound(double H1, double V1, double H2, double V2, double H3, double V3, int16_t* h, int16_t* v,
                      uint8_t keepH, OGPRecord* rec);
};

constexpr double kClipLimit = 15000.0;
constexpr double kClampLimit = 30000.0;

// PascRound of a screen coordinate narrowed to 16 bits; a NaN lands far outside any pane.
int16_t ScreenCoordinate(double x);
