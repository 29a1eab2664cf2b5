// model/blocks/TableBinding.h
// The cells a data table of a block's dialog shows: where they live (data handle 0, a
// dynamic array of the block, a global array of the model, or a plotter's points) and
// the table's shape and selection. Row 1 holds titles and column 1 row numbers, so data
// cell (r, c) is element (r - 2) * (columns - 1) + (c - 2).
#pragma once
#include <cstdint>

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

// Special cell values: a cell that does not exist, and a cleared cell.
constexpr uint64_t kNan1Bits = 0xFFFF000000000065ull;
constexpr uint64_t kNan3Bits = 0xFFFF000000000067ull;
double NAN1();
double NAN3();
bool IsCellNaN(double v);

// What the cells of global arrays and plotters are reached through; the model's global
// arrays and the plotters install these. Without them such cells read as missing and
// writes to them are dropped.
struct TableCellHooks {
    double (*GAGetDTValue)(CObject* doc, int32_t array, int32_t row, int32_t column) = nullptr;
    void (*GASetDTValue)(CObject* doc, double value, int32_t array, int32_t row, int32_t column) = nullptr;
    // Text cells by cell size (16, 32 or other).
    void (*GAGetString)(CObject* doc, int32_t cellSize, Str255 text, int32_t array, int32_t row,
                        int32_t column) = nullptr;
    void (*GASetString)(CObject* doc, int32_t cellSize, ConstStr255Param text, int32_t array,
                        int32_t row, int32_t column) = nullptr;
    // A plotter's points: the two point counts of a signal, and one point.
    void (*PointCounts)(CObject* plotter, int32_t signal, int32_t* first, int32_t* second) = nullptr;
    double (*GetPt)(CObject* plotter, int32_t signal, int32_t index) = nullptr;
    void (*SetPt)(CObject* plotter, int32_t signal, int32_t index, double value) = nullptr;
};

void SetTableCellHooks(const TableCellHooks& hooks);
const TableCellHooks& GetTableCellHooks();
