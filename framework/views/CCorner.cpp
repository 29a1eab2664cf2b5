// framework/views/CCorner.cpp
#include "framework/views/CCorner.h"

#include <array>

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/FixedMath.h"
#include "toolbox/utilities/NumberStrings.h"

// Shows the plot's page number in a corner triangle and turns the page on a click. The page itself
// is kept by the plot behind CornerPages; a click accepts any open edit, zooms outlines between
// corner and plot, sets the new page and then has the plot show it. The zoom draws in XOR, so each
// outline must be drawn an even number of times to vanish.
DEFINE_CLASS_INFO(CCorner, CPane)

namespace {

constexpr Fixed kFixedOne = 0x10000;
constexpr int kZoomSteps = 8;
constexpr int kOutlinesShown = 3;
constexpr uint32_t kZoomPause = 2;   // ticks between outlines
constexpr int16_t kPageNumberH = 4;
constexpr int16_t kPageNumberV = 17;

// Coordinates are narrowed to 16 bits on the way to Blend, so both rectangles must lie within
// -32768 to 32767.
LongRect BlendRect(const LongRect& a, const LongRect& b, Fixed t) {
    auto blend = [t](int32_t x, int32_t y) {
        return static_cast<int32_t>(Blend(static_cast<int16_t>(x), static_cast<int16_t>(y), t));
    };
    return LongRect{blend(a.top, b.top), blend(a.left, b.left), blend(a.bottom, b.bottom), blend(a.right, b.right)};
}

}  // namespace

// At t = 0 the result is a, at t = 1 it is b. For a = 0, b = 90 and t = 2/3 it is 60.
int16_t Blend(int16_t a, int16_t b, Fixed t) {
    return FixRound(FixMul(kFixedOne - t, static_cast<Fixed>(a) * kFixedOne) + FixMul(t, static_cast<Fixed>(b) * kFixedOne));
}

void drawCorner(const LongRect* r) {
    const auto h = [](int32_t x) { return static_cast<int16_t>(x); };
    MoveTo(h(r->right), h(r->bottom));
    LineTo(h(r->left), h(r->top));
    LineTo(h(r->right), h(r->top));
    LineTo(h(r->right), h(r->bottom));
}

void ZoomCorner(const LongRect* from, const LongRect* to, int16_t direction) {
    PenPat(&gCarbonBlack);
    PenMode(patXor);
    Fixed ratio, t;
    LongRect start;
    if (direction == 0) {
        // Here t shrinks by a third each step, from 4/9 to about 0.03, so the outlines close in on
        // *from.
        ratio = FixRatio(2, 3);
        start = BlendRect(*from, *to, FixRatio(2, 3));
        t = FixRatio(4, 9);
    } else {
        // Here t grows by half each step, from 0.039 to about 0.67, so the outlines spread from
        // *from about two thirds of the way.
        ratio = FixRatio(3, 2);
        start = *from;
        t = FixRatio(390, 10000);
    }
    drawCorner(&start);
    // The last three outlines drawn; at the start all three are the start outline.
    std::array<LongRect, kOutlinesShown> shown{start, start, start};
    for (int step = 0; step < kZoomSteps; ++step) {
        const LongRect next = BlendRect(*from, *to, t);
        drawCorner(&next);
        // The slots are reused in turn, so this one holds the oldest outline. The start outline
        // fills all three: with its first drawing it is drawn four times by the end of step 2, and
        // so is gone.
        LongRect& oldest = shown[step % kOutlinesShown];
        drawCorner(&oldest);   // drawn a second time: gone
        oldest = next;
        t = FixMul(t, ratio);
        Delay(kZoomPause, nullptr);
    }
    // Erases the last three, oldest first: slots 2, 0 and 1 after eight steps.
    for (int i = 0; i < kOutlinesShown; ++i) drawCorner(&shown[(kZoomSteps + i) % kOutlinesShown]);
    PenNormal();
}

void CCorner::ICorner(CView* anEnclosure, CBureaucrat* aSupervisor, CornerPages* aPlotPane, CPane* aDataSelector,
                      int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDLEFT, sizFIXEDBOTTOM);
    redrawAllOnResize = false;
    wantsClicks = true;
    plotPane = aPlotPane;
    dataSelector = aDataSelector;
    cornerRect = LongRect{1, 0, height - 1, width - 2};
}

Boolean CCorner::ReallyVisible() { return printing ? Boolean{true} : CPane::ReallyVisible(); }

void CCorner::Draw(Rect* area) {
    // Compares the horizontal extent only, and edges that just touch count as overlapping.
    if (!(frame.left <= area->right && area->left <= frame.right)) return;
    PenNormal();
    if (!printing) drawCorner(&cornerRect);
    Str255 number;
    NumToString(plotPane->Page(), number);
    plotPane->SetPageFont();
    MoveTo(kPageNumberH, kPageNumberV);
    DrawString(number);
}

void CCorner::DoClick(Point hitPt, int16_t, int32_t) {
    Prepare();
    LongPt hit{};
    WindToFrame(hitPt, &hit);
    LongRect r = cornerRect;
    FrameToEnclR(&r);
    // Accepted before the page is read and changed, while the plot is still on the page being
    // edited.
    plotPane->AcceptEdit();
    CPane* plot = plotPane->PagePane();
    plot->Prepare();
    const LongRect big{0, 0, plot->height, plot->width};
    const int16_t page = plotPane->Page();
    // On the diagonal itself the page turns forward.
    if (hit.h < hit.v) {
        ZoomCorner(&r, &big, 0);
        // Wraps round: back from page 1 goes to 4, and forward from 4 goes to 1.
        plotPane->SetPage(static_cast<int16_t>(page <= 1 ? kCornerPages : page - 1));
    } else {
        ZoomCorner(&r, &big, 1);
        plotPane->SetPage(static_cast<int16_t>(page >= kCornerPages ? 1 : page + 1));
    }
    plot->Refresh();
    if (dataSelector != nullptr) dataSelector->Refresh();
    plotPane->ChangePage();
}
