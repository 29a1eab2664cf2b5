// draw/DrawShapes.h
#pragma once
// The plain graphic kinds: rectangle, rounded rectangle, oval, polygon, line and level.
// None adds a field; each replaces the drawing and, where its outline is not a
// rectangle, the hit testing, resizing and moving.
#include "draw/CDrawObj.h"

// The shared drawing of rectangles, rounded rectangles and ovals.
class CDrawShape : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawShape)
public:
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
protected:
    virtual void FillShape(const Rect* r, const Pattern* pat) = 0;
    virtual void FrameShape(const Rect* r) = 0;
};

class CDrawRect : public CDrawShape {
    DECLARE_CLASS_INFO(CDrawRect)
public:
    void IDrawRect(CDrawList* list);
protected:
    void FillShape(const Rect* r, const Pattern* pat) override;
    void FrameShape(const Rect* r) override;
};

class CDrawRndRect : public CDrawShape {
    DECLARE_CLASS_INFO(CDrawRndRect)
public:
    void IDrawRndRect(CDrawList* list);
protected:
    void FillShape(const Rect* r, const Pattern* pat) override;
    void FrameShape(const Rect* r) override;
};

class CDrawOval : public CDrawShape {
    DECLARE_CLASS_INFO(CDrawOval)
public:
    virtual void IDrawOval(CDrawList* list);
protected:
    void FillShape(const Rect* r, const Pattern* pat) override;
    void FrameShape(const Rect* r) override;
};

// The first data handle is the polygon; its last point repeats the first.
class CDrawPoly : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawPoly)
public:
    void IDrawPoly(CDrawList* list);
    void DisposeHandles() override;
    int32_t GetSize(Boolean selectedOnly) override;
    int16_t PtInObjectHandle(Point p) override;
    void ResizeObject(LongPt* previous, LongPt* current, LongPt* start) override;
    void MoveObject(int16_t dh, int16_t dv, Boolean redraw) override;
    void DrawRgn(RgnHandle rgn) override;
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;

    PolyHandle Poly() const { return reinterpret_cast<PolyHandle>(data1); }
    int16_t VertexCount() const;
};

// A QuickDraw polygon through the points, in order, with its frame; fails when memory
// runs out.
PolyHandle MakePolygon(const Point* points, int16_t count);

// Kind 9 follows the mouse; kind 10 stays horizontal or vertical. The reference
// rectangle holds the start point, then the end point.
class CDrawLine : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawLine)
public:
    void IDrawLine(CDrawList* list, uint8_t lineKind);
    Boolean PtInObject(Point p) override;
    int16_t PtInObjectHandle(Point p) override;
    void ResizeObject(LongPt* previous, LongPt* current, LongPt* start) override;
    void MoveObject(int16_t dh, int16_t dv, Boolean redraw) override;
    void DrawRgn(RgnHandle rgn) override;
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;

    Point StartPoint() const { return Point{refRect.top, refRect.left}; }
    Point EndPoint() const { return Point{refRect.bottom, refRect.right}; }
};

// A movie of a block icon: stored and copied like the other kinds, never drawn. Its data
// (a movie, and its name) are kept as they were read.
class CDrawMovie : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawMovie)
public:
    void IDrawMovie(CDrawList* list);
    CObject* Copy() override;
    int32_t GetSize(Boolean selectedOnly) override;
    void DrawRgn(RgnHandle rgn) override;
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
    virtual void PlayAnimationMovie();
};

// A fill height (the extra value, in unscaled pixels) above the bottom edge.
class CDrawLevel : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawLevel)
public:
    void IDrawLevel(CDrawList* list);
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
};
