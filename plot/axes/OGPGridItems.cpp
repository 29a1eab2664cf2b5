// plot/axes/OGPGridItems.cpp
#include "plot/axes/OGPGridItems.h"

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Pen patterns of the grid types 0 to 5: vertical lines (X) are dotted along their
// length by the rows of the pattern, horizontal lines (Y) by its columns.
constexpr Pattern kXGridPatterns[] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {{0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00}},
    {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}}, {{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},
    {{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}}, {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};
// Indexed by GridType like the table above, so both need an entry for each type from 0 to 5, in
// the same order.
constexpr Pattern kYGridPatterns[] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    {{0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}}, {{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    {{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}}, {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};
// This type still has a table entry, because GridPen sets the pattern before it reports that
// nothing is to be drawn.
constexpr GridType kGridNone = 5;
// The first value past the end of the tables. From here on the pattern already in the pen is left
// alone.
constexpr GridType kGridPenPattern = 6;

// Sets the pen for a grid line; false when the type draws nothing.
bool GridPen(int16_t t, GridType type, const Pattern* patterns) {
    PenSize(t, t);
    // The bound keeps the index inside the six table entries; type 6 and anything above it draw
    // with the pattern the caller left in the pen.
    if (type < kGridPenPattern) PenPat(&patterns[type]);
    return type != kGridNone;
}

// The QuickDraw pen hangs down and to the right of its point, so the line starts half a thickness
// to the left to centre on the position: with t = 3 and position 100, h is 99 and the pen covers
// columns 99 to 101.
void XGridLine(int16_t t, GridType type, int16_t position, const Rect& r) {
    if (!GridPen(t, type, kXGridPatterns)) return;
    const int16_t h = static_cast<int16_t>(position - t / 2);
    MoveTo(h, r.top);
    // Stopping t short keeps the pen's lower edge on the rectangle's bottom: with bottom 200 and t
    // = 2, the last point is 198 and rows 198 and 199 are painted.
    MacLineTo(h, static_cast<int16_t>(r.bottom - t));
}

void YGridLine(int16_t t, GridType type, int16_t position, const Rect& r) {
    if (!GridPen(t, type, kYGridPatterns)) return;
    // Centred as in XGridLine, but across rows, since the pen also hangs below its point.
    const int16_t v = static_cast<int16_t>(position - t / 2);
    MoveTo(r.left, v);
    MacLineTo(static_cast<int16_t>(r.right - t), v);
}

// Ticks use whatever pattern the pen holds; just the size is set here. The two tests on side are
// independent, so the value for both edges passes each of them.
void XTick(int16_t t, int16_t len, uint8_t side, int16_t position, const Rect& r) {
    PenSize(t, t);
    const int16_t c = static_cast<int16_t>(position - t / 2);
    if (side == kXBottom || side == kXBoth) {
        // The pen starts t above the edge so that it stays inside the rectangle: with bottom 200,
        // t = 1 and len = 5, the tick paints rows 199 up to 195.
        MoveTo(c, static_cast<int16_t>(r.bottom - t));
        MacLineTo(c, static_cast<int16_t>(r.bottom - len));
    }
    if (side == kXTop || side == kXBoth) {
        MoveTo(c, r.top);
        MacLineTo(c, static_cast<int16_t>(r.top + len));
    }
}

void YTick(int16_t t, int16_t len, uint8_t side, int16_t position, const Rect& r) {
    PenSize(t, t);
    const int16_t c = static_cast<int16_t>(position - t / 2);
    if (side == kYLeft || side == kYBoth) {
        MoveTo(r.left, c);
        MacLineTo(static_cast<int16_t>(r.left + len), c);
    }
    if (side == kYRight || side == kYBoth) {
        // Mirrors the bottom ticks of XTick: the pen starts t inside the right edge because it
        // hangs to the right of its point.
        MoveTo(static_cast<int16_t>(r.right - t), c);
        MacLineTo(static_cast<int16_t>(r.right - len), c);
    }
}

}  // namespace

void OGPXGridLine::Init(OGPRecord* rec) {
    // The base class is set up first, so the values written below are the ones that remain.
    OGPGrid::Init(rec);
    minorThickness = majorThickness = 1;
    minorGridType = 1;
    majorGridType = 0;
    // With bounds 0 and 10 the step is 2, which divides the axis into five parts. Without bounds
    // the range is empty, but the step stays nonzero.
    if (rec->xSet)
        SetMinors(rec->xMin, (rec->xMax - rec->xMin) * 0.2, rec->xMax);
    else
        SetMinors(0.0, 1.0, 0.0);
}

// The value is ignored because the walker has already mapped it to a pixel position; the line
// spans the full height of the plot rectangle as it stands in the record at drawing time.
void OGPXGridLine::DrawMinorItem(double, int16_t position, OGPRecord* rec) {
    XGridLine(minorThickness, minorGridType, position, rec->plotRect);
}

void OGPXGridLine::DrawMajorItem(double, int16_t position, OGPRecord* rec) {
    XGridLine(majorThickness, majorGridType, position, rec->plotRect);
}

void OGPYGridLine::Init(OGPRecord* rec) {
    OGPGrid::Init(rec);
    minorThickness = majorThickness = 1;
    minorGridType = 1;
    majorGridType = 0;
    if (rec->ySet)
        SetMinors(rec->yMin, (rec->yMax - rec->yMin) * 0.2, rec->yMax);
    else
        SetMinors(0.0, 1.0, 0.0);
}

void OGPYGridLine::DrawMinorItem(double, int16_t position, OGPRecord* rec) {
    YGridLine(minorThickness, minorGridType, position, rec->plotRect);
}

void OGPYGridLine::DrawMajorItem(double, int16_t position, OGPRecord* rec) {
    YGridLine(majorThickness, majorGridType, position, rec->plotRect);
}

void OGPXTickMark::Init(OGPRecord* rec) {
    OGPGrid::Init(rec);
    minorThickness = majorThickness = 1;
    // Lengths are in pixels, counted inward from the edge. Minor and major ticks start out alike,
    // so they differ only once a caller changes one of them.
    minorLength = majorLength = 5;
    side = kXBoth;
    SetMinors(rec->xMin, (rec->xMax - rec->xMin) * 0.2, rec->xMax);
}

// Ticks point into the plot rectangle and need no room outside it, so neither rectangle is
// changed.
void OGPXTickMark::AdjustPlotRectangles(OGPRecord*) {}

void OGPXTickMark::DrawMinorItem(double, int16_t position, OGPRecord* rec) {
    XTick(minorThickness, minorLength, side, position, rec->plotRect);
}

void OGPXTickMark::DrawMajorItem(double, int16_t position, OGPRecord* rec) {
    XTick(majorThickness, majorLength, side, position, rec->plotRect);
}

void OGPYTickMark::Init(OGPRecord* rec) {
    OGPGrid::Init(rec);
    minorThickness = majorThickness = 1;
    minorLength = majorLength = 5;
    side = kYBoth;
    SetMinors(rec->yMin, (rec->yMax - rec->yMin) * 0.2, rec->yMax);
}

// Nothing to reserve here either, since these ticks also lie inside the plot rectangle.
void OGPYTickMark::AdjustPlotRectangles(OGPRecord*) {}

void OGPYTickMark::DrawMinorItem(double, int16_t position, OGPRecord* rec) {
    YTick(minorThickness, minorLength, side, position, rec->plotRect);
}

void OGPYTickMark::DrawMajorItem(double, int16_t position, OGPRecord* rec) {
    YTick(majorThickness, majorLength, side, position, rec->plotRect);
}
