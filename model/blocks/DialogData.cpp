// model/blocks/DialogData.cpp
// The cells of a block's data tables, read, written, copied as text, pasted and cleared
// by row and column, wherever the table's binding says they live.
#include <bit>
#include <cstring>
#include <string>

#include "framework/core/Failure.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/TableBinding.h"
#include "model/globalarrays/GlobalArrayCells.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/ModelDocuments.h"
#include "blockcall/NumberFormat.h"
#include "shell/ErrorAlert.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {
constexpr int16_t kCopyFailed = 84;
constexpr int32_t kDialogDataTextCell = 16;   // text cells in data handle 0

CObject* ModelDoc(CWorkSht* ws) { return ws != nullptr ? reinterpret_cast<CObject*>(ws->modelDoc) : nullptr; }

// The element of a data cell, or -1 for the title row and column.
int32_t Element(int32_t row, int32_t column, const TableBinding& b) {
    // Cells lie row by row without the title row and column, so a table of 4 columns keeps 3 per
    // row: row 3, column 3 is (3 - 2) * 3 + (3 - 2) = 4. Row 1 comes out negative for any column
    // of the table, but column 1 below row 2 lands on the last cell of the row before, so callers
    // must deal with column 1 themselves.
    return (row - 2) * (b.columns - 1) + (column - 2);
}

// The bytes of `count` cells of `size` from element e at `offset` in `h`, null when they
// lie outside the handle.
Ptr CellAt(Handle h, int32_t offset, int32_t e, int32_t size) {
    if (h == nullptr || *h == nullptr || e < 0 || offset < 0)
        return nullptr;
    // The product is taken in 64 bits, so a large element number cannot wrap round and pass the
    // size test below.
    const int64_t at = offset + static_cast<int64_t>(e) * size;
    if (at + size > GetHandleSize(h))
        return nullptr;
    // This points into the handle's own block, so use it at once and don't keep it across a call
    // that may move memory.
    return *h + at;
}

// A cell is a length byte followed by its characters, so one of 16 bytes holds at most 15. Reading
// can change the table: a length that doesn't fit is set to 0 in the cell itself.
void CopyCellString(Ptr cell, int32_t cellSize, Str255 text) {
    unsigned char* c = reinterpret_cast<unsigned char*>(cell);
    if (c[0] > cellSize - 1)
        c[0] = 0;   // a damaged cell is emptied in place
    std::memcpy(text, c, c[0] + 1u);
}

// Too long a text is cut in the caller's own buffer, not in a copy. Bytes of the cell behind the
// new text keep their old contents; the length byte hides them.
void PutCellString(Ptr cell, int32_t cellSize, StringPtr text) {
    if (text[0] > cellSize - 1)
        text[0] = static_cast<unsigned char>(cellSize - 1);
    std::memcpy(cell, text, text[0] + 1u);
}

void DialogDataAppend(Handle h, const void* bytes, int32_t n) {
    if (PtrAndHand(bytes, h, n) != noErr)
        Failure(memFullErr, 0);
}
}  // namespace

double PlotterPoints::GetPt(CObject*, int32_t, int32_t) { return NAN1(); }

namespace {

PlotterPoints sNoPlotters;
// Starts at the default object and returns to it on reset, so it can be used without a null test.
// SetPlotterPoints keeps only the address: the object given must live until it is replaced or
// reset.
PlotterPoints* sPlotters = &sNoPlotters;

// The global arrays of the model document that shows `ws`.
KvDB* DatabaseOf(CWorkSht* ws) {
    CObject* doc = ModelDoc(ws);
    return doc != nullptr ? TheModelDocuments().DatabaseOf(doc) : nullptr;
}

}  // namespace

PlotterPoints& ThePlotterPoints() { return *sPlotters; }
void SetPlotterPoints(PlotterPoints& points) { sPlotters = &points; }
void ResetPlotterPoints() { sPlotters = &sNoPlotters; }

CObject* CBlock::PlotterOf(const TableBinding& b) const {
    if (b.plotter < -4 || b.plotter > -1)
        return nullptr;
    // Plotter numbers -4 to -1 map to slots 0 to 3.
    return plotters[b.plotter + 4];
}

double CBlock::getValue(int32_t row, int32_t column, const TableBinding& b) {
    if (row > b.rows)
        return NAN1();
    // Column 1 shows the row number and is stored nowhere; it has to be answered before Element is
    // asked.
    if (column == 1)
        return row;
    const int32_t e = Element(row, column, b);
    if (e < 0)
        return NAN1();
    if (b.plotter < 0) {
        CObject* plotter = PlotterOf(b);
        // A plotter's first point stands in row 3, and column 2 is signal 0. Row 2 gives index -1
        // and so has no value.
        const int32_t index = row - 3, signal = column - 2;
        PlotterPoints& points = ThePlotterPoints();
        if (plotter == nullptr || index < 0 || !points.HasPlotters())
            return NAN1();
        int32_t first = 0, second = 0;
        points.PointCounts(plotter, signal, &first, &second);
        // A point is read only when it lies below both counts.
        return index < first && index < second ? points.GetPt(plotter, signal, index) : NAN1();
    }
    if (b.globalArray) {
        return GAGetDTValue(DatabaseOf(itsWorkSht), b.arrayNumber, row - 2, column - 2);
    }
    // Stays the result when CellAt finds no room for the cell, as when the array is smaller than
    // the table.
    double v = NAN1();
    if (b.arrayNumber == 0) {
        if (Ptr cell = CellAt(DataHandle(0), b.valueOffset, e, 8))
            std::memcpy(&v, cell, 8);
    } else if (Ptr cell = CellAt(DataHandle(b.arrayNumber), 0, e, 8)) {
        std::memcpy(&v, cell, 8);
    }
    return v;
}

void CBlock::setValue(double value, int32_t row, int32_t column, const TableBinding& b) {
    if (b.kind != kNumericTable) {   // a plotter's table
        CObject* plotter = PlotterOf(b);
        const int32_t index = row - 3, signal = column - 2;
        PlotterPoints& points = ThePlotterPoints();
        if (plotter == nullptr || index < 0 || !points.HasPlotters())
            return;
        int32_t first = 0, second = 0;
        points.PointCounts(plotter, signal, &first, &second);
        // Unlike reading, writing also takes the index equal to the second count: with counts 10
        // and 4, index 4 is stored and index 5 is dropped.
        if (index < first && index <= second)
            points.SetPt(plotter, signal, index, value);
        return;
    }
    const int32_t e = Element(row, column, b);
    // Catches column 1, which Element alone doesn't rule out.
    if (e < 0 || row > b.rows || row < 2 || column < 2)
        return;
    if (b.globalArray) {
        GASetDTValue(DatabaseOf(itsWorkSht), value, b.arrayNumber, row - 2, column - 2);
        return;
    }
    Ptr cell = b.arrayNumber == 0 ? CellAt(DataHandle(0), b.valueOffset, e, 8)
                                  : CellAt(DataHandle(b.arrayNumber), 0, e, 8);
    if (cell != nullptr)
        std::memcpy(cell, &value, 8);
}

void CBlock::getString(int32_t row, int32_t column, Str255 text, const TableBinding& b) {
    // Set first, so that each early return and each missing cell leaves an empty string.
    text[0] = 0;
    if (row < 2 || column < 2 || row > b.rows)
        return;
    const int32_t e = Element(row, column, b);
    if (b.globalArray) {
        GAGetDTString(DatabaseOf(itsWorkSht), b.cellSize, text, b.arrayNumber, row - 2, column - 2);
        return;
    }
    if (b.arrayNumber == 0) {
        if (Ptr cell = CellAt(DataHandle(0), b.valueOffset, e, kDialogDataTextCell))
            CopyCellString(cell, kDialogDataTextCell, text);
    } else if (b.cellSize > 0 && b.cellSize <= 256) {
        if (Ptr cell = CellAt(DataHandle(b.arrayNumber), 0, e, b.cellSize))
            CopyCellString(cell, b.cellSize, text);
    }
}

void CBlock::setString(int32_t row, int32_t column, StringPtr text, const TableBinding& b) {
    if (row < 2 || column < 2 || row > b.rows)
        return;
    const int32_t e = Element(row, column, b);
    if (b.globalArray) {
        GASetDTString(DatabaseOf(itsWorkSht), b.cellSize, text, b.arrayNumber, row - 2, column - 2);
        return;
    }
    // Array 0 means the dialog values in data handle 0, with cells of fixed size starting at
    // valueOffset. Other arrays start at byte 0 of their own handle and use the binding's cell
    // size, at most 256 so that a cell fits a Str255.
    if (b.arrayNumber == 0) {
        if (Ptr cell = CellAt(DataHandle(0), b.valueOffset, e, kDialogDataTextCell))
            PutCellString(cell, kDialogDataTextCell, text);
    } else if (b.cellSize > 0 && b.cellSize <= 256) {
        if (Ptr cell = CellAt(DataHandle(b.arrayNumber), 0, e, b.cellSize))
            PutCellString(cell, b.cellSize, text);
    }
}

int32_t CBlock::lastRowWithData(int32_t first, int32_t last, int32_t firstColumn, int32_t lastColumn,
                                 const TableBinding& b) {
    // Searches upwards from the last row, so empty rows between filled ones still count. With no
    // data at all the answer is first - 1, which createData recognises as bottom < top.
    for (int32_t r = last; r >= first; --r)
        for (int32_t c = firstColumn; c <= lastColumn; ++c) {
            if (b.kind == kTextTable) {
                Str255 text;
                getString(r, c, text, b);
                if (text[0] != 0)
                    return r;
            } else if (!IsCellNaN(getValue(r, c, b))) {
                return r;
            }
        }
    return first - 1;
}

// Builds tab-separated text with a return after each row; two rows of two give "1\t2\r3\t4\r".
// Empty rows at the end of the selection are dropped, and a selection without data gives null.
Handle CBlock::createData(const TableBinding& b) {
    const int32_t top = b.top;
    const int32_t left = b.left < 2 ? 2 : b.left;   // row numbers are never copied
    const int32_t bottom = lastRowWithData(top, b.bottom, left, b.right, b);
    if (bottom < top)
        return nullptr;
    Handle text = nullptr;
    // Judged after the empty rows are dropped: a one-column selection with data only in its top
    // row also counts as a single cell and gets no return.
    const bool single = bottom == top && left == b.right;
    TRY {
        text = NewHandle(0);
        if (text == nullptr)
            Failure(memFullErr, 0);
        for (int32_t r = top; r <= bottom; ++r) {
            for (int32_t c = left; c <= b.right; ++c) {
                Str255 cell;
                if (b.kind == kTextTable) {
                    getString(r, c, cell, b);
                } else {
                    const double v = getValue(r, c, b);
                    // Compares bits because a NaN never equals itself. Only this one pattern
                    // becomes a space; other NaNs go through myFormatter.
                    if (std::bit_cast<uint64_t>(v) == kNan1Bits) {
                        cell[0] = 1;
                        cell[1] = ' ';
                    } else {
                        const Rect field = {0, 0, 16, 250};
                        myFormatter(v, 0, cell, &field, 16, 0);
                    }
                }
                DialogDataAppend(text, cell + 1, cell[0]);
                if (c < b.right)
                    DialogDataAppend(text, "\t", 1);
            }
            if (!single)
                DialogDataAppend(text, "\r", 1);
        }
    } CATCH {
        error(kCopyFailed, nullptr, false);
        __ForgetHandle(text);
    } ENDTRY
    SetCursor(&qd.arrow);
    // The new handle is kept nowhere here; disposing of it falls to the caller.
    return text;
}

void CBlock::StoreCell(int32_t row, int32_t column, StringPtr text, const TableBinding& b) {
    // Clips pasted text to the selection as well as to the table; what falls outside is dropped
    // without a message.
    if (column > b.columns || row > b.rows || column > b.right || row > b.bottom)
        return;
    if (b.kind == kTextTable) {
        setString(row, column, text, b);
        return;
    }
    double v = str2numKor(text);
    if (std::bit_cast<uint64_t>(v) == kDoubleNanUBits)
        v = NAN3();   // no number
    setValue(v, row, column, b);
}

void CBlock::addData(Handle text, const TableBinding& b) {
    if (itsWorkSht != nullptr)
        itsWorkSht->SetDirty();
    int32_t row = b.top, column = b.left;
    Str255 cell;
    cell[0] = 0;
    const int32_t size = text != nullptr && *text != nullptr ? GetHandleSize(text) : 0;
    for (int32_t i = 0; i < size; ++i) {
        // Goes through the handle for each character, so no pointer into the text is held while
        // StoreCell runs.
        const unsigned char ch = static_cast<unsigned char>((*text)[i]);
        if (ch == 0)
            break;
        if (ch == '\t' || ch == '\r') {
            StoreCell(row, column, cell, b);
            if (ch == '\r') {
                ++row;
                column = b.left;
            } else {
                ++column;
            }
            cell[0] = 0;
        } else if (ch != '\n' && cell[0] < 255) {
            cell[++cell[0]] = ch;
        }
    }
    // The last cell may lack a closing tab or return. When nothing follows the last separator no
    // cell is stored: "5\t" fills one cell and leaves the next as it was.
    if (cell[0] != 0)
        StoreCell(row, column, cell, b);
    SetCursor(&qd.arrow);
}

void CBlock::ClearDynamicDTCells(int32_t firstRow, int32_t rows, int32_t columns, int32_t array) {
    Handle h = DataHandle(array);
    // Array 0 is refused because data handle 0 holds the dialog values, not an array of its own.
    if (h == nullptr || array == 0)
        return;
    const double cleared = NAN3();
    // firstRow counts data rows from 0, while rows and columns include the titles: with 5 rows and
    // 4 columns, r ends at 3 and c at 2. Cells beyond the handle's end are skipped by CellAt.
    for (int32_t r = firstRow; r <= rows - 2; ++r)
        for (int32_t c = 0; c < columns - 1; ++c)
            if (Ptr cell = CellAt(h, 0, r * (columns - 1) + c, 8))
                std::memcpy(cell, &cleared, 8);
}

void CBlock::ClearGADTCells(int32_t firstRow, int32_t rows, int32_t columns, int32_t array) {
    KvDB* database = DatabaseOf(itsWorkSht);
    if (database == nullptr)
        return;
    // Same counting as in ClearDynamicDTCells, matching the row - 2 and column - 2 that getValue
    // and setValue pass for global arrays.
    for (int32_t r = firstRow; r <= rows - 2; ++r)
        for (int32_t c = 0; c < columns - 1; ++c)
            GASetDTValue(database, NAN3(), array, r, c);
}
