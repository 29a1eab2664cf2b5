// plot/model/CGrafData.h
#pragma once
// The model of one plotter of a block: its axes, plot type, signal table (where each
// signal's points are found), pushed plot pictures and window geometry. A block owns up
// to four, numbered 0 to 3; the plot window, its panes and clones are views of it.
#include <cstdint>
#include <vector>

#include "framework/core/CObject.h"
#include "plot/utilities/PlotUtilities.h"

class CApplication;
class CBlock;
class CKorvanFile;
class CWorkSht;
class CResFile;
class RecordSink;
class RecordSource;

enum PlotType : int16_t {
    kTimeLine = 1,
    kXYLine = 2,
    kErrorBars = 3,
    kStripChart = 4,
    kWorm = 5,
    kBarPlot = 6,
};

// Signal states.
constexpr uint8_t kSignalHidden = 0;
constexpr uint8_t kSignalShown = 1;
constexpr uint8_t kSignalRemoved = 20;

// Function signals: 101 samples across the X axis.
constexpr int32_t kFunctionSamples = 101;
constexpr int32_t kFunctionBytes = 8 * kFunctionSamples;
constexpr int16_t kFunctionKindLibrary = 6;   // an entry of the run-time library

// One signal (trace). Stored as a 162-byte record ('PLTR'); in memory as these fields.
struct PlotSignalRec {
    unsigned char name[40];
    uint8_t symbol;
    uint8_t onY2;
    uint8_t state;
    uint8_t reserved43;
    double previousA, previousB, previousC;
    int16_t pattern;
    int16_t width;
    int16_t style;
    int16_t color;
    int16_t numberFormat;
    int16_t ringPosition;
    int32_t lastIndex;
    int32_t pointCount;
    int32_t capacity;
    uint8_t plotChar;
    uint8_t reserved99;
    uint16_t rgb[3];
    int16_t lastDrawn[2];
    uint8_t function;
    uint8_t reserved111;
    int16_t functionKind;
    double sampledXMin, sampledXMax;
    Handle functionValues;   // 101 doubles, or none
    uint8_t variable;
    uint8_t reserved139;
    int32_t offset;
    int16_t reserved144;
    uint8_t reserved146[16];
};

class CGrafData : public CObject {
    DECLARE_CLASS_INFO(CGrafData)
public:
    // The model as a whole (CGrafData.cpp).
    void IGrafData(CApplication* application, CBlock* block, int32_t plotNumber);
    void Dispose() override;
    void AssignItsPanes(CObject* pane, CObject* table);
    void SaveWindow(const Rect& window, double fraction);
    void saveToolWindow(int16_t h, int16_t v);
    void PrepareToSave();
    Boolean Close(Boolean quitting);
    void Hide();
    void Show();
    void ShowPlot(ConstStr255Param title);
    void ShowPlotHidden();
    int32_t RefreshPlotter(Boolean redraw, int32_t show);
    int32_t GetSize();
    void GetAxis(double* values);          // nine reals
    Boolean isScatterPlot() const { return plotType == kXYLine || plotType == kWorm; }
    void BuildAxes(Boolean flag);
    void changePlots(CObject* skip, CObject* table, Boolean flag);
    void disposePlots(CObject* skip);
    void PushPlotPic();
    void PushPicButton();
    int32_t SetTickCounts(int32_t x, int32_t y1, int32_t y2);
    void prepend(Str255 text);

    // Signals and points (PlotSignals.cpp).
    PlotSignalRec* Signal(int32_t n) const;      // null outside 0 to count - 1
    Boolean CreateSignal(int32_t n, Boolean* created);
    void removeSignal(int32_t n);
    void checkMaxRows();
    // `staticEnd`: for an array among the block's static variables (variable 0), the
    // byte offset of its end in the block's data, which bounds its room.
    void InstallArray(int32_t n, StringPtr name, double start, double end, int32_t count, Boolean onY2,
                      int32_t pattern, int32_t color, int32_t variable, int32_t offset, int32_t staticEnd = 0);
    void InstallFunction(int32_t n, StringPtr name, int32_t kind, int32_t offset, Boolean onY2, int32_t pattern,
                         int32_t color);
    void SetPt(int32_t n, int32_t index, double value);
    void EnlargePt(int32_t n, int32_t index, double value);
    double GetPt(int32_t n, int32_t index);
    const double* GetPtr(int32_t n, int32_t start, int32_t count, Boolean* dispose);
    Boolean AddDataPoint(int32_t n, int32_t index, double value);
    int32_t howBig(int32_t n);
    int32_t Room(int32_t n);
    void shrinkSignal(int32_t n, int32_t count);
    void DropData();
    double GetTimeValue(int32_t index);
    double GetFunctionTimeValue(int32_t n, int32_t sample, Boolean fromLogs);
    void fillFunction(int32_t n);
    double getFunctValue(int32_t n, int32_t sample, int32_t* error);
    void PlotNewPoint(int32_t n, int32_t index, double value);
    void PlotNewError(int32_t n, int32_t index, double value);
    void PlotNewStrip(int32_t n, int32_t index, double value);
    void PlotNewBar(int32_t n, int32_t index, double value);
    void PlotNewBarPoint(int32_t n, int32_t index, double value);
    void PlotNewScatter(int32_t n, int32_t index, double x, double y);
    void finishPlot();
    double GetSignalValue(int32_t n, double x);
    double getLinearValue(int32_t n, double t);
    double getBarValue(int32_t n, double x);
    double getScatterValue(int32_t, double) { return 0.0; }
    double getWormValue(int32_t, double) { return 0.0; }
    double getErrorValue(int32_t, double) { return 0.0; }
    double getStripValue(int32_t, double) { return 0.0; }
    void PlotSignalFormat(int32_t n, int32_t style, int32_t format);
    void SetLineFeatures(int32_t n, int32_t width, int32_t color, int32_t pattern);
    void SetSymbol(int32_t n, int32_t symbol);
    void changeSignalColor(int32_t n, int32_t color);
    void changeSignalWidth(int32_t n, int32_t width);
    // Whether a shown data signal takes its points from variable `variable`.
    Boolean ShowsVariable(int32_t variable) const;

    // Axes, plot types and autoscaling (PlotAxes.cpp).
    void InstallAxis(StringPtr title, StringPtr xName, Boolean xLog, double xMin, double xMax, StringPtr y1Name,
                     Boolean y1Log, double y1Min, double y1Max, StringPtr y2Name, Boolean y2Log, double y2Min,
                     double y2Max, int32_t unused, int32_t y2Pattern, int32_t y2Color);
    Boolean AdjustPlot(double x0, double x1, double a0, double a1, double b0, double b1);
    void retimeAxis();
    void retimeAxisNStep(int32_t n);
    void stripMove();
    Boolean AutoScaleX() { return doAutoscaleX(); }
    Boolean AutoScaleY() { return doAutoscaleY(); }
    Boolean doAutoscaleX();
    Boolean doAutoscaleY();
    static double OrderOfTenLo(double v);
    static double OrderOfTenHi(double v);
    void LogX(double min, double max);
    void LogY1(double min, double max);
    void LogY2(double min, double max);
    void ChangeLog(int32_t mode);
    // False when a check failed (its run-time error raised) and the type stayed.
    Boolean ChangePlotType(int32_t type);
    void MakeScatter(int32_t unused);
    void barGraph(int32_t count, double first, double last);
    void numPoints(int32_t n);

    // The stored records (PlotRecords.cpp): the 'BLKP' chunk's tag has been read.
    void ReadKorvanDataFile(CWorkSht* worksheet, CKorvanFile* file, CResFile* resFile);
    void WriteKorvanDataFile(CKorvanFile* file);
    // The same chunks in memory, in this machine's order (the clipboard, copied blocks).
    std::vector<uint8_t> RecordBytes();
    void ReadRecordBytes(const uint8_t* bytes, int32_t size);

    // Fields in the order of the stored image.
    OGPRecord axes;
    uint8_t showKey;
    uint8_t axesInstalled;
    uint8_t tableTimeFromSamples;
    uint8_t deferredUpdate;
    unsigned char title[40];
    unsigned char xName[40];
    unsigned char y1Name[40];
    unsigned char y2Name[40];
    PicHandle pictures[5];        // 0 the current picture, 1 to 4 pushed (1 newest)
    int16_t plotNumber;
    int16_t plotType;
    int16_t signalCount;
    int16_t grid;
    int16_t reserved276;
    int16_t stripLength;
    int16_t barCount;
    int16_t focusPane;
    int16_t hiddenPart;
    double firstBar;
    double lastBar;
    Point signalBoxPosition;
    double graphFraction;
    double largestBar;
    double startTime;
    double endTime;
    double timeStep;
    Rect windowRect;
    CApplication* application;
    CBlock* itsBlock;
    CObject* plotWindow;
    CObject* graphPane;
    CObject* dataTable;
    Handle signals;               // PlotSignalRec, signalCount of them
    uint8_t xTicks;
    uint8_t y1Ticks;
    int32_t largestPointCount;
    int16_t y2Pattern;
    int16_t y2Color;
    uint8_t graphDisplay;
    uint8_t squarePlot;
    uint8_t reverseOrder;
    uint8_t y2Ticks;
    uint8_t reserved406[2];

private:
    void WriteRecords(RecordSink& sink);
    void ReadRecords(RecordSource& source);
    // PlotNewPoint for any plot type and any index, its errors included.
    [[gnu::noinline]] void PlotAnyPoint(int32_t n, int32_t index, double value);
    void NotifyNewPoint(int32_t n);
    void DrawNewPoint(int32_t n);
    Boolean StorePoint(PlotSignalRec& s, int32_t n, int32_t index, double value);
    void FreeFunctionValues();
    // The variable's data for a data signal: its handle (null for variable 0 or none).
    Handle VariableHandle(int32_t variable) const;
    double* PointAddress(const PlotSignalRec& s) const;
    void ResizeVariable(PlotSignalRec& s, int32_t bytes);
    void ShiftPictures(Boolean spin);
    Boolean ChangeLogAxis(int which, Boolean toLog);
};

// Counts plotters made and disposed, so that block code's plotter functions, which keep
// the plotter a block's plot number named, look it up again.
extern uint64_t gPlotterChanges;

// The plot number's internal errors and run-time error numbers raised by the model.
constexpr int16_t kErrArrayTooSmall = 16;
constexpr int16_t kErrNoFunctionMemory = 84;
constexpr int16_t kErrSignalsForType = 85;
constexpr int16_t kErrScatterPoint = 87;
constexpr int16_t kErrNotScatter = 88;
constexpr int16_t kErrPointIndex = 89;
constexpr int16_t kErrSignalNumber = 90;
constexpr int16_t kErrSymbol = 123;
constexpr int16_t kErrPairCounts = 129;
constexpr int16_t kErrNotBarPlot = 227;
