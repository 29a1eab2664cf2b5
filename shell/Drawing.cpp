// shell/Drawing.cpp
#include "shell/Drawing.h"

#include <cmath>

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TextEdit.h"

// Draws through the current port, so callers set that first. The helpers change its pen, colour or
// font directly, and myGrayOut and ZoomRect end with PenNormal instead of restoring what they
// found. ZoomRect relies on exclusive-or drawing, where framing a rectangle twice removes it.
void myGrayOut(const LongRect* r) {
    Rect qdRect;
    LongToQDRect(r, &qdRect);
    PenPat(&qd.gray);
    PenMode(patBic);
    PaintRect(&qdRect);
    PenNormal();
}

void EraseRectKorvan(const Rect* r) { EraseRect(r); }

namespace {

// Each side of the rectangle (1 - factor) x from + factor x to, rounded.
Rect Blend(const Rect& from, const Rect& to, double factor) {
    auto mix = [factor](int16_t a, int16_t b) {
        return static_cast<int16_t>(std::lround((1.0 - factor) * a + factor * b));
    };
    return {mix(from.top, to.top), mix(from.left, to.left), mix(from.bottom, to.bottom), mix(from.right, to.right)};
}

constexpr int kZoomSteps = 4;
constexpr int kTrail = 3;

}  // namespace

void ZoomRect(const Rect* from, const Rect* to, Boolean opening) {
    PenNormal();
    ForeColor(blackColor);
    PenPat(&qd.gray);
    PenMode(patXor);
    // Opening uses about 0.039, 0.058, 0.088 and 0.131 of the way to `to`; closing uses 0.25,
    // 0.167, 0.111 and 0.074.
    double factor = opening ? 389.0 / 10000.0 : 1.0 / 4.0;
    const double change = opening ? 6.0 / 4.0 : 4.0 / 6.0;
    const Rect first = opening ? *from : Blend(*from, *to, 0.25);
    Rect trail[kTrail] = {first, first, first};   // oldest first
    // The first frame is inverted four times in all, here and once for each of its three places in
    // the trail, so nothing of it remains.
    FrameRect(&first);
    for (int step = 0; step < kZoomSteps; ++step) {
        const Rect next = Blend(*from, *to, factor);
        FrameRect(&next);
        FrameRect(&trail[0]);   // inverted a second time: gone
        trail[0] = trail[1];
        trail[1] = trail[2];
        trail[2] = next;
        factor *= change;
        uint32_t ticks;
        Delay(1, &ticks);
    }
    for (const Rect& r : trail) FrameRect(&r);
    PenNormal();
    ForeColor(blackColor);
}

void SetKorvanDialogFont(int16_t, TERec** textRecord) {
    TextFont(systemFont);
    TextFace(normal);
    TextSize(12);
    if (textRecord != nullptr && *textRecord != nullptr) (*textRecord)->txSize = 12;
}
