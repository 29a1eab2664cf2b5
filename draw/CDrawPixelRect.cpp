// draw/CDrawPixelRect.cpp
#include "draw/CDrawPixelRect.h"

#include <cstring>
#include <new>

#include "draw/CDrawList.h"
#include "draw/DrawTools.h"
#include "framework/views/CPane.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Paints a grid of coloured cells over the object's rectangle and lets a caller change one cell at
// a time. The grid's shape and array number sit in fields inherited from the draw object, while
// the colours are fetched from the owning block through the draw host at each use. Without a block
// or array, drawing shows just what the base class draws and setting a cell fails. Both paths
// check offsets against the array's actual size, as nothing here sizes it.
DEFINE_CLASS_INFO(CDrawPixelRect, CDrawObj)

namespace {

constexpr RGBColor kDrawPixelRectBlack = {0, 0, 0};

RGBColor CellColor(const unsigned char* at) {
    RGBColor c;
    std::memcpy(&c.red, at, 2);
    std::memcpy(&c.green, at + 2, 2);
    std::memcpy(&c.blue, at + 4, 2);
    return c;
}

void PaintCell(int16_t row, int16_t column, int16_t rows, int16_t columns, const Rect& onto, const RGBColor& c) {
    const Rect grid = {0, 0, rows, columns};
    Rect cell = {row, column, static_cast<int16_t>(row + 1), static_cast<int16_t>(column + 1)};
    // Both edges are mapped from the same grid, so neighbouring cells meet. With 2 rows and 4
    // columns on a rectangle 80 wide and 40 high at 0, 0, row 1, column 2 covers 40 to 60 across
    // and 20 to 40 down.
    MapRect(&cell, &grid, &onto);
    RGBForeColor(&c);
    PaintRect(&cell);
}

}  // namespace

const DrawClassMorph gClassCDrawPixelRect = [](CDrawObj* obj) -> CDrawObj* {
    // The new kind is built on the storage the object already occupies, so its address stays the
    // same; a larger class would write past the end.
    static_assert(sizeof(CDrawPixelRect) == sizeof(CDrawObj), "draw-object kinds add no fields");
    return ::new (static_cast<void*>(obj)) CDrawPixelRect;
};

void CDrawPixelRect::IDrawPixelRect(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawPixelRect;
}

void CDrawPixelRect::SetupPixelRect(int16_t rows, int16_t columns, int16_t arrayNumber) {
    extraPair[0] = rows;
    extraPair[1] = columns;
    extra = arrayNumber;
}

void CDrawPixelRect::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    Rect common;
    if (area != nullptr && !SectRect(&r, area, &common)) return;
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    CObject* block = itsList != nullptr ? itsList->itsBlock : nullptr;
    Handle cells = block != nullptr ? TheDrawHost().BlockArray(block, ArrayNumber()) : nullptr;
    const int16_t rows = Rows(), columns = Columns();
    if (cells != nullptr && *cells != nullptr && rows > 0 && columns > 0) {
        const int64_t size = GetHandleSize(cells);
        for (int16_t y = 0; y < rows; ++y)
            for (int16_t x = 0; x < columns; ++x) {
                const int64_t at = kPixelBytes * (int64_t(y) * columns + x);
                // A short array leaves the remaining cells unpainted: with 3 columns and 24 bytes,
                // the second cell of row 1 starts at 24 and ends the row, and later rows end at
                // their first cell.
                if (at + kPixelBytes > size) break;
                PaintCell(y, x, rows, columns, r,
                          CellColor(reinterpret_cast<const unsigned char*>(*cells) + at));
            }
    }
    RGBForeColor(&kDrawPixelRectBlack);
    PenNormal();
}

Boolean CDrawPixelRect::PixelSet(const Point* offset, int16_t row, int16_t column, uint16_t hue, uint16_t saturation,
                                 uint16_t value, Boolean drawNow) {
    CObject* block = itsList != nullptr ? itsList->itsBlock : nullptr;
    Handle cells = block != nullptr ? TheDrawHost().BlockArray(block, ArrayNumber()) : nullptr;
    if (cells == nullptr || *cells == nullptr) return false;
    const int16_t rows = Rows(), columns = Columns();
    if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
    // Row 2, column 3 of a 10-column grid lies at 6 * 23 = 138 and needs an array of at least 144
    // bytes.
    const int64_t at = kPixelBytes * (int64_t(row) * columns + column);
    if (at + kPixelBytes > GetHandleSize(cells)) return false;
    const HSVColor hsv = {hue, saturation, value};
    RGBColor c;
    HSV2RGB(&hsv, &c);
    unsigned char* cell = reinterpret_cast<unsigned char*>(*cells) + at;
    std::memcpy(cell, &c.red, 2);
    std::memcpy(cell + 2, &c.green, 2);
    std::memcpy(cell + 4, &c.blue, 2);
    // The colour is already stored, so the result is true even when PreparePane declines. itsList
    // is not null here, because the block came from it.
    if (drawNow && itsList->PreparePane()) {
        Rect r;
        GetBoundsRect(&r);
        if (offset != nullptr) OffsetRect(&r, offset->h, offset->v);
        PaintCell(row, column, rows, columns, r, c);
        RGBForeColor(&kDrawPixelRectBlack);
    }
    return true;
}
