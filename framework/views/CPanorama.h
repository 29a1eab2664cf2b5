// framework/views/CPanorama.h
#pragma once
// The scrollable pane: a window onto content larger than the pane, measured in units of
// horizScale x vertScale pixels. It keeps the content's bounds and the unit position shown
// at the frame's top-left, scrolls by whole units (moving its frame over the content),
// keeps the scroll pane that holds it in step, scrolls by itself while the mouse is
// dragged outside it, answers the Home, End, Page Up and Page Down keys, and prints its
// whole content page by page.
#include "framework/views/CDragPane.h"

// What a panorama asks of the scroll pane that holds it. The scroll pane implements it
// and links itself with SetScrollPane when it installs the panorama.
class PanoramaScroller {
public:
    virtual ~PanoramaScroller() = default;
    // Reads the panorama's extent again and sets the bars' maxima.
    virtual void AdjustScrollMax() = 0;
    // Sets the bars' values from the panorama's position.
    virtual void Calibrate() = 0;
    // Units scrolled by one arrow click.
    virtual void GetSteps(int16_t* hStep, int16_t* vStep) = 0;
    // Whole units visible, as last read by AdjustScrollMax.
    virtual void GetSpans(int16_t* hSpan, int16_t* vSpan) = 0;
    // A click in a part of the vertical bar (22 page up, 23 page down, ...).
    virtual void DoVertScroll(int16_t whichPart) = 0;
};

// Key codes the panorama answers.
constexpr Byte kKeyHome = 115;
constexpr Byte kKeyPageUp = 116;
constexpr Byte kKeyEnd = 119;
constexpr Byte kKeyPageDown = 121;
// Parts of a scroll bar: the page areas.
constexpr int16_t kPartPageUp = 22;
constexpr int16_t kPartPageDown = 23;

// Template offsets beyond those of CPane.
constexpr int kTemplPanoBounds = 22;
constexpr int kTemplPanoHScale = 30;
constexpr int kTemplPanoVScale = 32;
constexpr int kTemplPanoPosition = 34;
constexpr Size kPanoramaTemplateSize = 38;

class CPanorama : public CDragPane {
    DECLARE_CLASS_INFO(CPanorama)
public:
    void IPanorama(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                   int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, Boolean canDrag,
                   Boolean acceptsDrops);
    void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) override;
    Size TemplateSize() override;

    virtual void GetExtent(int32_t* hExtent, int32_t* vExtent);
    virtual void GetFramePosition(int32_t* hPos, int32_t* vPos);
    virtual void GetFrameSpan(int16_t* hSpan, int16_t* vSpan);
    virtual void SetBounds(const LongRect* aBounds);
    virtual void GetBounds(LongRect* theBounds);
    virtual void SetPosition(const LongPt* aPosition);
    virtual void GetPosition(LongPt* thePosition);
    virtual void SetScales(int16_t hScale, int16_t vScale);
    virtual void GetScales(int16_t* hScale, int16_t* vScale);
    virtual void SetScrollPane(PanoramaScroller* aScrollPane);
    virtual void GetSteps(int16_t* hStep, int16_t* vStep);
    virtual void GetHomePosition(LongPt* homePos);
    virtual void Scroll(int32_t hDelta, int32_t vDelta, Boolean redraw);
    virtual void ScrollTo(const LongPt* aPosition, Boolean redraw);
    virtual void ScrollToSelection();
    // Called repeatedly while the mouse is dragged; true when it scrolled.
    virtual Boolean AutoScroll(LongPt mouseLoc);
    // The wheel turned with the command key: one zoom step larger (direction above 0) or
    // smaller. False when the panorama does not zoom, and the wheel scrolls instead.
    virtual Boolean WheelZoom(int16_t direction) { (void)direction; return false; }

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void GetPixelExtent(int32_t* hExtent, int32_t* vExtent) override;
    void ResizeFrame(const Rect* delta) override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;

    // The ticks AutoScroll waits with the mouse this far outside the frame: the farther,
    // the faster it scrolls.
    static uint32_t AutoScrollDelay(int32_t distance);

    LongRect bounds;
    int16_t horizScale;
    int16_t vertScale;
    LongPt position;
    LongPt savedPosition;
    PanoramaScroller* scrollPane;   // not owned
};

// The area a scroll uncovers (scratch, shared by all panoramas).
RgnHandle ScrollRegion();

// What a panorama asks of the window object above it: drawing the area that a scroll
// uncovered at once. The window layer installs its own; without it the area waits for
// the next update event.
class WindowsForPanoramas {
public:
    virtual ~WindowsForPanoramas() = default;
    virtual void UpdateWindow(CView* window) { (void)window; }
};

WindowsForPanoramas& TheWindowsForPanoramas();
void SetWindowsForPanoramas(WindowsForPanoramas& windows);
void ResetWindowsForPanoramas();
