// model/blocks/TableBinding.h
// The cells a data table of a block's dialog shows: where they live (data handle 0, a
// dynamic array of the block, a global array of the model, or a plotter's points) and
// the table's shape and selection. Row 1 holds titles and column 1 row numbers, so data
// cell (r, c) is element (r - 2) * (columns - 1) + (c - 2).
#pragma once
#include <cstdint>

#include "model/globalarrays/KvDB.h"
#include "toolbox/MacTypes.h"

class CObject;

enum : int16_t { kNumericTable = 1, kTextTable = 3 };

struct TableBinding {
    int16_t kind;           // 1 numeric, 3 text, others a plotter's table
    int32_t top, bottom, left, right;   // the selection
    int32_t plotter;        // -4 to -1: plotter slots 0 to 3
    int32_t valueOffset;    // first cell in data handle 0, header included
    int32_t rows;           // number of the last row
    int32_t columns;        // number of the last column
    int32_t arrayNumber;    // 0 data handle 0; else a data handle or a global array
    int32_t cellSize;       // text cells of arrays: 16, 32 or 256
    uint8_t globalArray;
};

// The special cell values NAN1 and NAN3 are in model/globalarrays/KvDB.h.

// What the cells of a plotter's table ask of the plotters (the plot windows): the two
// point counts of a signal, and one point. The default is the program without plot
// windows: such cells read as missing and writes to them are dropped. The cells of
// global arrays are reached directly, in the database of the table's model document
// (model/worksheet/ModelDocuments.h).
class PlotterPoints {
public:
    virtual ~PlotterPoints() = default;
    virtual Boolean HasPlotters() { return false; }
    virtual void PointCounts(CObject* plotter, int32_t signal, int32_t* first, int32_t* second) {
        (void)plotter; (void)signal;
        *first = *second = 0;
    }
    virtual double GetPt(CObject* plotter, int32_t signal, int32_t index);
    virtual void SetPt(CObject* plotter, int32_t signal, int32_t index, double value) {
        (void)plotter; (void)signal; (void)index; (void)value;
    }
};

PlotterPoints& ThePlotterPoints();
void SetPlotterPoints(PlotterPoints& points);
void ResetPlotterPoints();
