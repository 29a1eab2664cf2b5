// framework/controls/CScrollPane.h
#pragma once
// Holds one panorama with up to two scroll bars. It translates between the panorama's
// unit positions and the bars' 16-bit values (a bar value stands for `unit` units, so
// that values never pass 32767), turns arrow and page clicks, thumb drags and wheel
// notches into scrolls limited to the content, and keeps the bars in step.
#include "framework/controls/CScrollBar.h"
#include "framework/views/CPanorama.h"

class CSizeBox;

// Scroll-bar parts the scroll pane answers.
constexpr int16_t kPartUpArrow = 20;
constexpr int16_t kPartDownArrow = 21;
constexpr int16_t kPartWheelUp = 30;
constexpr int16_t kPartWheelDown = 31;

// Template offsets beyond those of CPane.
constexpr int kTemplScrollHStep = 22;
constexpr int kTemplScrollVStep = 24;
constexpr int kTemplScrollHOverlap = 26;
constexpr int kTemplScrollVOverlap = 28;
constexpr int kTemplScrollHasHoriz = 30;
constexpr int kTemplScrollHasVert = 32;
constexpr int kTemplScrollHasSizeBox = 34;
constexpr Size kScrollPaneTemplateSize = 36;

class CScrollPane : public CPane, public PanoramaScroller {
    DECLARE_CLASS_INFO(CScrollPane)
public:
    virtual void IScrollPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                             int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                             Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    virtual void IScrollPaneX(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;

    virtual void InstallPanorama(CPanorama* aPanorama);
    virtual void SetSteps(int16_t hStep, int16_t vStep);
    void GetSteps(int16_t* hStep, int16_t* vStep) override;
    virtual void SetOverlaps(int16_t hOverlap, int16_t vOverlap);
    void AdjustScrollMax() override;
    void Calibrate() override;
    virtual void DoHorizScroll(int16_t whichPart);
    void DoVertScroll(int16_t whichPart) override;
    virtual void DoThumbDrag(int16_t hDelta, int16_t vDelta);
    virtual void DoScroll(int32_t hDelta, int32_t vDelta);
    void GetSpans(int16_t* hSpan, int16_t* vSpan) override;

    void GetInterior(LongRect* theInterior) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;

    CPanorama* panorama;   // a subview; none until InstallPanorama
    CScrollBar* horizBar;
    CScrollBar* vertBar;
    CSizeBox* sizeBox;     // a subview, or none
    int32_t horizSize;
    int32_t vertSize;
    int16_t horizUnit;
    int16_t vertUnit;
    int16_t horizSpan;
    int16_t vertSpan;
    int16_t horizStep;
    int16_t vertStep;
    int16_t horizOverlap;
    int16_t vertOverlap;

private:
    // The amount of a click in a part, in units, held within the content.
    int32_t ScrollAmount(int16_t whichPart, int16_t step, int16_t overlap, int16_t span, int32_t size,
                         int32_t pos, Boolean vertical);
};

// The action procedure and thumb function of both bars.
void SBarActionProc(ControlHandle control, int16_t whichPart);
void SBarThumbFunc(CScrollBar* bar, int16_t delta);
