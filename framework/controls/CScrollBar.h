// framework/controls/CScrollBar.h
#pragma once
// A scroll bar made from 'CNTL' 300. Its arrows and page parts repeat through the action
// procedure the scroll pane gives it; a dragged thumb ends in the thumb function.
#include "framework/controls/CControl.h"

enum Orientation : uint8_t { HORIZONTAL = 0, VERTICAL = 1 };

class CScrollBar;
using ThumbFunc = void (*)(CScrollBar* bar, int16_t delta);

constexpr int16_t kScrollBarCNTL = 300;
constexpr int16_t kScrollBarThickness = 16;

class CScrollBar : public CControl {
    DECLARE_CLASS_INFO(CScrollBar)
public:
    void IScrollBar(CView* anEnclosure, CBureaucrat* aSupervisor, Orientation anOrientation, int16_t aLength,
                    int16_t aHEncl, int16_t aVEncl);
    virtual void SetThumbFunc(ThumbFunc aThumbFunc);

    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Offset(int32_t hOffset, int32_t vOffset, Boolean redraw) override;
    void Draw(Rect* area) override;
    void SetMaxValue(int16_t newMax) override;
    void DoThumbDragged(int16_t delta) override;

    Orientation orientation;
    ThumbFunc thumbFunc;   // none by default
    int32_t cachedMax;     // -1 until the first SetMaxValue

private:
    Rect FrameInWindow();
};
