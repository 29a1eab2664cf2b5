// dialogs/items/CGaugePane.cpp
#include "dialogs/items/CGaugePane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "blockcall/NumberFormat.h"
#include "dialogs/items/ItemPictures.h"
#include "dialogs/items/ItemTips.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a meter as a picture, a needle and a number, and moves the needle without redrawing the
// picture. SetPos turns the value into a needle position, and NeedleEnds turns that position into
// a line. The needle is drawn in XOR mode, so drawing it again at drawnNeedlePos removes it; that
// field must match what is on screen, with -1 for no needle. SetDValue updates only what changed,
// while Draw rebuilds the whole face.
DEFINE_CLASS_INFO(CGaugePane, CPane)

PicHandle gMeter = nullptr;

namespace {

constexpr int16_t kNeedleExtra = 46;       // travel beyond the dial window's width
constexpr int16_t kPivotBelow = 25;        // the pivot lies this far below the meter
constexpr int16_t kNeedleLength = 80;
constexpr int16_t kDropPerPositions = 6;   // the tip drops a pixel per 6 positions off centre
constexpr int16_t kReadoutTextSize = 8;
constexpr uint16_t kReadoutGray = 0xAAAA;

int16_t S(int32_t x) { return static_cast<int16_t>(ScaleWValue(x)); }
bool Zoomed() { return gCurrentScale != 0; }

// Restores the clip of the current port.
class SavedClip {
public:
    // GetClip copies into an existing region, so one is allocated first; this object owns it, and
    // a copy would dispose it twice.
    SavedClip() : rgn_(NewRgn()) { GetClip(rgn_); }
    ~SavedClip() {
        SetClip(rgn_);
        DisposeRgn(rgn_);
    }
    SavedClip(const SavedClip&) = delete;
    SavedClip& operator=(const SavedClip&) = delete;

private:
    RgnHandle rgn_;
};

}  // namespace

// Unzoomed, the tip's h is left - 13 + p, so position 0 starts outside the meter and the middle
// position stands straight above the pivot. There the tip is at bottom + 25 - 80, 55 above the
// bottom edge; 60 positions to either side it is 10 pixels lower, which imitates an arc.
void NeedleEnds(const Rect& gauge, int16_t p, Point* pivot, Point* tip) {
    Rect g = gauge;
    int16_t below = kPivotBelow, length = kNeedleLength, extra = kNeedleExtra, inset = 10, pos = p;
    if (Zoomed()) {
        ScaleWRect(&g);
        g.left = static_cast<int16_t>(g.left + S(9));
        g.right = static_cast<int16_t>(g.right + S(9));
        below = S(kPivotBelow);
        length = S(kNeedleLength);
        extra = S(kNeedleExtra);
        inset = S(10);
        pos = S(p);
    }
    const int16_t width = static_cast<int16_t>(g.right - g.left);
    const int16_t range = static_cast<int16_t>(width - 2 * inset + extra);   // the dial window and beyond
    pivot->h = static_cast<int16_t>(g.left + static_cast<int16_t>(width * 0.5));
    pivot->v = static_cast<int16_t>(g.bottom + below);
    tip->h = static_cast<int16_t>(g.left + inset - extra / 2 + pos);
    tip->v = static_cast<int16_t>(g.bottom + below - length + std::abs(pos - range * 0.5) / kDropPerPositions);
}

void CGaugePane::IGaugePane(CView* anEnclosure, CBureaucrat* aSupervisor, double value, double minimum,
                            double maximum, Point position) {
    IPane(anEnclosure, aSupervisor, kMeterWidth, kMeterHeight, position.h, position.v, sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(true);
    dMin = minimum;
    dMax = maximum;
    dValue = value;
    dOldValue = -1e300;
    needlePos = 0;
    drawnNeedlePos = -1;
    updateRects();
    // One picture serves every meter. If loading gives null, Draw leaves the picture out and the
    // next meter initialised tries again.
    if (gMeter == nullptr) gMeter = LoadItemPicture(kMeterPict);
}

// Derives the parts from the frame in unscaled coordinates, so IPane must have set the frame
// first. The readout is 55 wide around the centre.
void CGaugePane::updateRects() {
    Rect f{};
    LongToQDRect(&frame, &f);
    gaugeRect = Rect{f.top, f.left, static_cast<int16_t>(f.top + kMeterHeight), static_cast<int16_t>(f.left + kMeterWidth)};
    needleRect = Rect{static_cast<int16_t>(gaugeRect.top + 5), static_cast<int16_t>(gaugeRect.left + 10),
                      static_cast<int16_t>(gaugeRect.bottom - 10), static_cast<int16_t>(gaugeRect.right - 10)};
    const auto c = static_cast<int16_t>((gaugeRect.left + gaugeRect.right) / 2);
    readoutRect.bottom = static_cast<int16_t>(gaugeRect.bottom - 2);
    readoutRect.top = static_cast<int16_t>(readoutRect.bottom - 10);
    readoutRect.left = static_cast<int16_t>(c - 27);
    readoutRect.right = static_cast<int16_t>(c + 28);
}

// Must equal the unzoomed range inside NeedleEnds, or the middle of the scale would no longer give
// an upright needle.
int16_t CGaugePane::NeedleRange() const {
    return static_cast<int16_t>(needleRect.right - needleRect.left + kNeedleExtra);
}

double CGaugePane::GetDValue() { return dValue; }
double CGaugePane::GetDMaxValue() { return dMax; }
double CGaugePane::GetDMinValue() { return dMin; }
void CGaugePane::SetDMaxValue(double value) { dMax = value; }
void CGaugePane::SetDMinValue(double value) { dMin = value; }

// Clamps dValue itself, so the readout shows the limited number too. With bounds 0 and 1, value
// 0.25 and a range of 100, the needle goes to 25. A NaN bound or value makes the position NaN,
// which puts the needle at 0.
void CGaugePane::SetPos() {
    const bool noValue = std::isnan(dMin) || std::isnan(dMax);
    if (!(dMin < dMax) && !noValue) return;   // an empty or reversed range keeps the needle
    const int16_t range = NeedleRange();
    if (dValue < dMin) dValue = dMin;
    if (dValue > dMax) dValue = dMax;
    const double f = static_cast<float>(dMax - dMin);
    const double position = (dValue - dMin) * (range / f);
    // Limited before it becomes an integer: a NoValue bound gives no position at all.
    needlePos = std::isnan(position) ? 0 : static_cast<int16_t>(std::clamp<double>(position, 0, range));
}

void CGaugePane::SetDValue(double value, Boolean redraw) {
    dOldValue = dValue;
    dValue = value;
    // A hidden meter only stores the value, not yet clamped; Draw calls SetPos when it is shown.
    if (!ReallyVisible()) return;
    SetPos();
    if (!redraw) return;
    CView* wasPrepared = CView::cPreparedView;
    Prepare();
    {
        // The inner block puts the clip back before another view is prepared, because SetClip acts
        // on the current port.
        SavedClip clip;
        if (needlePos == drawnNeedlePos) {
            // A small change may leave the needle on the same pixel position; then only the number
            // is redrawn.
            if (dValue != dOldValue) {
                ClipRect(&readoutRect);
                DrawWin();
            }
        } else {
            // The old needle goes while the pixels beneath it are unchanged, and the new one is
            // drawn last, over the finished readout.
            DrawThumb(true);
            DrawWin();
            DrawThumb(false);
        }
    }
    if (wasPrepared != nullptr && wasPrepared != this) wasPrepared->Prepare();
}

void CGaugePane::DrawThumb(Boolean erase) {
    if (erase && drawnNeedlePos < 0) return;   // nothing drawn: XOR would draw, not erase
    const int16_t p = erase ? drawnNeedlePos : needlePos;
    SavedClip clip;
    Rect window = needleRect;
    // Clipping to the dial window, slightly widened, hides the pivot below the meter and the parts
    // of the needle's travel beyond its sides.
    InsetRect(&window, static_cast<int16_t>(-S(3)), 0);
    ClipRect(&window);
    PenNormal();
    PenSize(2, 2);
    PenMode(patXor);
    Point pivot{}, tip{};
    NeedleEnds(gaugeRect, p, &pivot, &tip);
    MoveTo(pivot.h, pivot.v);
    LineTo(tip.h, tip.v);
    PenNormal();
    drawnNeedlePos = erase ? -1 : needlePos;
}

void CGaugePane::DrawWin() {
    HSVColor gray{0, 0, kReadoutGray};
    RGBColor back{};
    HSV2RGB(&gray, &back);
    RGBBackColor(&back);
    TextSize(S(kReadoutTextSize));
    Rect r = readoutRect;
    r.top = static_cast<int16_t>(r.top + 1);
    r.bottom = static_cast<int16_t>(r.bottom - 1);
    if (Zoomed()) {
        r.left = static_cast<int16_t>(r.left + S(5));
        r.right = static_cast<int16_t>(r.right + S(5));
        ScaleWRect(&r);
    }
    EraseRect(&r);
    // Put back to white so that later erasing in this port does not use the readout's gray.
    BackColor(whiteColor);
    Str255 text;
    TextFont(applFont);
    TextFace(0);
    TextMode(srcOr);
    myFormatter(dValue, 0, text, &r, 0, 0);
    // Centres the text, then shifts it 2 left: in a box from 0 to 55, a string 21 wide starts at
    // 27 - 10 - 2 = 15.
    const int16_t h = static_cast<int16_t>(r.left + (r.right - r.left) / 2 - StringWidth(text) / 2 - 2);
    MoveTo(h, static_cast<int16_t>(r.bottom - 1));
    DrawString(text);
}

void CGaugePane::Draw(Rect*) {
    Rect r{};
    LongToQDRect(&frame, &r);
    if (Zoomed() && gCurrentScale != 100) r.left = static_cast<int16_t>(r.left + S(9));
    EraseRect(&r);
    if (gMeter != nullptr) DrawPicture(gMeter, &r);
    drawnNeedlePos = -1;   // the face was drawn anew, without a needle
    // Comes before DrawWin because it may clamp the value that the readout prints.
    SetPos();
    DrawWin();
    DrawThumb(false);
}

void CGaugePane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (enclosure == nullptr) return;
    // The meter handles no click itself; the point is converted to the enclosure's coordinates,
    // which its DoClick receives.
    LongPt p{hitPt.v, hitPt.h};
    FrameToEncl(&p);
    enclosure->DoClick(Point{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)}, modifierKeys, when);
}

void CGaugePane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    CPane::AdjustCursor(where, mouseRgn);
    AskForItemTip(kMeterName);
}
