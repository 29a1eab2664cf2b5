// framework/views/CPaneBorder.h
#pragma once
// A border description that a pane owns and its enclosure draws around it: a full frame
// (with a drop shadow or a sunken look), single sides, an oval or a rounded rectangle,
// with a pen size, a pattern and per-edge margins. Made in code or from a 'PBrd'.
#include "framework/core/CObject.h"

class CPane;

// Border shapes: sides by bit, or one of the whole shapes.
enum : int32_t {
    kBorderLeft = 1,
    kBorderTop = 2,
    kBorderRight = 4,
    kBorderBottom = 8,
    kBorderFrame = 15,       // the only shape with a shadow or the sunken look
    kBorderOval = 16,
    kBorderRounded = 32,
};

class CPaneBorder : public CObject {
    DECLARE_CLASS_INFO(CPaneBorder)
public:
    void IPaneBorder(int16_t flags, CPane* aPane);
    // From 'PBrd' borderID of the program's resource file.
    void IResPaneBorder(int16_t borderID);

    virtual void SetPattern(const Pattern* pat);
    virtual void GetPattern(Pattern* pat);
    virtual void SetBorderFlags(int32_t flags);   // any shape but the frame drops the shadow
    virtual int32_t GetBorderFlags();
    virtual void SetPenSize(int16_t h, int16_t v);
    virtual void GetPenSize(int16_t* h, int16_t* v);
    virtual void SetShadow(int16_t hOffset, int16_t vOffset, int16_t hSize, int16_t vSize);
    virtual void GetShadow(int16_t* hOffset, int16_t* vOffset, int16_t* hSize, int16_t* vSize);
    virtual void SetInset();
    virtual void SetRounding(int16_t h, int16_t v);
    virtual void GetRounding(int16_t* h, int16_t* v);
    virtual void SetMargin(const Rect* aMargin);
    virtual void GetMargin(Rect* aMargin);
    // The rectangle the border covers around a pane rectangle (window coordinates).
    virtual void CalcBorderRect(Rect* r);
    virtual void DrawBorder(const Rect* paneFrame);

    CPane* pane;              // not owned
    int32_t borderFlags;
    Point penSize;
    Point shadowOffset;       // where the shadow starts: along the bottom (h), the right side (v)
    Point shadowSize;         // below (v) and to the right (h)
    Boolean hasShadow;
    Boolean inset;
    Point rounding;
    Pattern pattern;
    Rect margin;
};
