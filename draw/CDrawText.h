// draw/CDrawText.h
#pragma once
// A piece of styled text, optionally inside a border with a drop shadow and over an
// opaque white background. The data handles hold the characters and style runs; while
// the text is shown a styled text record holds them instead.
#include "draw/CDrawObj.h"

class CDrawText : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawText)
public:
    void IDrawText(CDrawList* list);
    int32_t GetSize(Boolean selectedOnly) override;
    void CloseTextResources() override;
    void OpenTextResources(int16_t dh, int16_t dv, Boolean noConversion) override;
    Boolean DoClickObj(Point p, int16_t modifiers, int32_t when) override;
    int16_t PtInObjectHandle(Point p) override;
    void DrawRgn(RgnHandle rgn) override;
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;

    // The text size the record is built with: 9, or 9 at the zoom in a zoomed list.
    int16_t ShownSize() const;
};

// The text rectangle inside a border of width b: 2b in at top and left, 4b at bottom and
// right.
void InsetForTextBorder(Rect* r, int16_t b);
