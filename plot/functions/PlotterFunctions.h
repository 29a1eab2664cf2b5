// plot/functions/PlotterFunctions.h
#pragma once
// The plotter functions of block code. Each takes a plot number (0 to 3) of the block
// whose code runs, finds that block's plotter, checks its arguments in a fixed order and
// performs one operation of the plot model. A failed check reports its run-time error
// and ends the function (inside block code the block's call ends with it).
#include <cstdint>
#include <span>

#include "blockcall/ArrayArgument.h"
#include "runtime/bindings/SlotBindings.h"

class CBlock;
class CGrafData;

namespace plot {

using PStr = unsigned char*;

// The block's plotter `plot`, made when absent and `create` is set; "Invalid Plot Number
// at <name>" outside 0 to 3.
CGrafData* checkPlot(CBlock* block, int32_t plot, const char* name, bool create);
// False (and "Invalid signal Number at <name>") for a negative signal number.
bool checkSignal(int32_t signal, const char* name);

void showPlot(int32_t plot, PStr title);                                                  // 0
void installAxis(int32_t plot, PStr title, PStr xName, int32_t xLog, double xMin, double xMax, PStr y1Name,
                 int32_t y1Log, double y1Min, double y1Max, PStr y2Name, int32_t y2Log, double y2Min, double y2Max,
                 int32_t y2Pattern, int32_t y2Color, int32_t unused);                      // 1
void installFunction(int32_t plot, int32_t signal, PStr name, int32_t offset, int32_t kind, int32_t onY2,
                     int32_t pattern, int32_t color);                                     // 2
void installArray(int32_t plot, int32_t signal, PStr name, KORVAN_ARRAY_PARAMS(a), double start, double end,
                  int32_t count, int32_t onY2, int32_t pattern, int32_t color);           // 3
void plotNewPoint(int32_t plot, int32_t signal, int32_t point, double value);             // 4
void pushPlotPic(int32_t plot);                                                           // 5
void disposePlot(int32_t plot);                                                           // 61
void removeSignal(int32_t plot, int32_t signal);                                          // 62
void retimeAxis(int32_t plot);                                                            // 65
void getAxis(int32_t plot, KORVAN_ARRAY_PARAMS(a));                                       // 67
double getSignalValue(int32_t plot, int32_t signal, double x);                            // 87
void makeScatter(int32_t plot, int32_t unused);                                           // 115
void plotNewScatter(int32_t plot, int32_t signal, int32_t point, double x, double y);     // 116
void plotSignalFormat(int32_t plot, int32_t signal, int32_t style, int32_t format);       // 119
void mAutoScaleX(int32_t plot);                                                           // 126
void mAutoScaleY(int32_t plot);                                                           // 127
void ChangePlotType(int32_t plot, int32_t type);                                          // 178
void barGraph(int32_t plot, int32_t count, double low, double high);                      // 179
void installV2Function(int32_t plot, int32_t signal, PStr name, int32_t offset, int32_t kind, int32_t onY2,
                       int32_t pattern, int32_t color);                                   // 180
void numPlotPoints(int32_t plot, int32_t count);                                          // 187
void changeSignalColor(int32_t plot, int32_t signal, int32_t color);                      // 232
void changeSignalWidth(int32_t plot, int32_t signal, int32_t width);                      // 233
void changeSignalSymbol(int32_t plot, int32_t signal, int32_t symbol);                    // 235
void closePlotter(int32_t plot);                                                          // 1158
void PlotterSquare(int32_t plot, int32_t flag);                                           // 1162
void SwitchPlotterRedraw(int32_t plot, int32_t flag);                                     // 1176
void RenamePlotter(int32_t plot, PStr title);                                             // 1178
int32_t ChangeAxisValues(int32_t plot, double x0, double x1, double y10, double y11, double y20,
                         double y21);                                                     // 1193
void retimeAxisNStep(int32_t plot, int32_t steps);                                        // 1211
int32_t SetTickCounts(int32_t plot, int32_t x, int32_t y1, int32_t y2);                   // 1234
int32_t GetTickCount(int32_t plot, int32_t axis);                                         // 1294
int32_t GetY1Y2Axis(int32_t plot, int32_t signal);                                        // 1298
PStr GetAxisName(PStr result, int32_t plot, int32_t axis);                                // 1323
int32_t SetAxisName(int32_t plot, int32_t axis, PStr name);                               // 1324
PStr GetSignalName(PStr result, int32_t plot, int32_t signal);                            // 1353
void SetSignalName(int32_t plot, int32_t signal, PStr name);                              // 1354
void closePlotter2(int32_t block, int32_t plot);                                          // 1460
void plotNewBarPoint(int32_t plot, int32_t signal, int32_t point, double value);          // 1488
void RefreshPlotter(int32_t plot, int32_t redraw, int32_t window);                        // 1522

// The 39 slots and their functions.
std::span<const SlotBinding> PlotterSlotBindings();
// Binds them; called once by the program's start-up, after BindJumpTables.
void BindPlotterSlots();

}  // namespace plot
