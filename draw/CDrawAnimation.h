// draw/CDrawAnimation.h
#pragma once
// An area of a block icon that block code animates (kind 12). In the icon it shows as a
// dotted frame with its number; in a placed block's animation list it stays hidden until
// block code shows it, usually after giving it another kind in place.
#include "draw/CDrawObj.h"

class CDrawAnimation : public CDrawObj {
    DECLARE_CLASS_INFO(CDrawAnimation)
public:
    void IDrawAnimation(CDrawList* list);
    void DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) override;
    void DrawRgn(RgnHandle rgn) override;
    // The animation numbers of the list stay 1, 2, ... in list order: the others close up
    // behind a cleared object and make room for an inserted one, and show their new number.
    void ClearCmd() override;
    void InsertAtDrawIndex(int16_t index) override;
    // Animation objects keep their drawing order.
    void Shuffle() override;
};

extern const DrawClassMorph gClassCDrawAnimation;
