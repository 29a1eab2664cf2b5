// framework/core/LongCoords.h
#pragma once
// 32-bit points and rectangles of views and panes, and their conversions to and from
// the 16-bit QuickDraw types. v grows downwards, h to the right; a rectangle's right
// and bottom edges lie outside it.
#include "toolbox/MacTypes.h"

struct LongPt {
    int32_t v;
    int32_t h;
};

struct LongRect {
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
};

void QDToLongPt(Point qdPt, LongPt* longPt);
void QDToLongRect(const Rect* qdRect, LongRect* longRect);
// Narrowing clamps each coordinate to -32768..32767.
void LongToQDPt(const LongPt* longPt, Point* qdPt);
void LongToQDRect(const LongRect* longRect, Rect* qdRect);

void SetLongPt(LongPt* pt, int32_t h, int32_t v);
void SetLongRect(LongRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom);
void OffsetLongRect(LongRect* r, int32_t dh, int32_t dv);
void InsetLongRect(LongRect* r, int32_t dh, int32_t dv);
// The intersection; true when it is not empty. An empty one is left as computed.
Boolean SectLongRect(const LongRect* a, const LongRect* b, LongRect* out);
Boolean PtInLongRect(const LongPt* pt, const LongRect* r);
void Pt2LongRect(const LongPt* a, const LongPt* b, LongRect* out);
Boolean EqualLongPt(const LongPt* a, const LongPt* b);
Boolean EqualLongRect(const LongRect* a, const LongRect* b);
Boolean EmptyLongRect(const LongRect* r);
// Moves the point into the rectangle, both edges included.
void PinInRect(const LongRect* r, LongPt* pt);
