// draw/CDrawPixelRect.h
#pragma once
// A rectangle of coloured cells (kind 20) that block code gives an animation object: the
// cells live in one of the owning block's dynamic arrays, 6 bytes each (red, green, blue),
// row by row; the grid maps them onto the object's rectangle.
#include "draw/CDrawObj.h"

constexpr int32_t kPixelBytes = 6;

class CDrawPixelRect : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawPixelRect)
public:
    void IDrawPixelRect(CDrawList* list);
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
    // Records the grid's shape and array; sizing the array is the caller's (block code's).
    virtual void SetupPixelRect(int16_t rows, int16_t columns, int16_t arrayNumber);
    // Stores the colour of one cell in the owning block's array and, with `drawNow` and a
    // pane, paints that cell at the block's offset. False (nothing changed) when the cell
    // or its bytes lie outside the grid or the array.
    virtual Boolean PixelSet(const Point* offset, int16_t row, int16_t column, uint16_t hue, uint16_t saturation,
                             uint16_t value, Boolean drawNow);

    int16_t Rows() const { return extraPair[0]; }
    int16_t Columns() const { return extraPair[1]; }
    int16_t ArrayNumber() const { return extra; }
};

extern const DrawClassMorph gClassCDrawPixelRect;
