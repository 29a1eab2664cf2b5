// dialogs/items/CSliderPane.cpp
#include "dialogs/items/CSliderPane.h"

#include <algorithm>
#include <cmath>

#include "blockcall/NumberFormat.h"
#include "dialogs/items/CThumbTask.h"
#include "framework/text/CEditMax.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "dialogs/items/ItemTips.h"
#include "shell/ErrorAlert.h"
#include "dialogs/items/ItemPictures.h"
#include "shell/Scaling.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws a vertical slider and turns mouse actions into a value within an editable range. Two
// quantities describe the setting: dValue, and thumbPos, which counts steps from the bottom;
// SliderPosition converts one way and CalcValueFromPosition the other. A click goes through
// whereHit to a tracking task, to stepping in AutoTrack or to an edit box, whose number comes back
// in Adapt. A moved thumb is erased before DrawThumb runs, because thumbPoly outlines the old
// place until DrawThumb renews it. UpdateValues is an empty hook for subclasses.
DEFINE_CLASS_INFO(CSliderPane, CPane)

PicHandle gSlider = nullptr;
PicHandle gSliderThumb = nullptr;

namespace {

constexpr int16_t kTrackSteps = 100;     // positions on the track, one pixel each at 100 %
constexpr int32_t kStepTicks = 6;        // a repeating step needs more ticks than this
constexpr int32_t kArrowRepeatTicks = 8; // arrow steps closer than this accelerate
constexpr int16_t kRangeTextSize = 9;
constexpr int32_t kPositionLimit = 10000;

int16_t SliderS(int32_t x) { return static_cast<int16_t>(ScaleWValue(x)); }

Rect FrameRect16(const LongRect& f) {
    Rect r{};
    LongToQDRect(&f, &r);
    return r;
}

void DrawNumberIn(double v, const Rect& field, int16_t h, int16_t baseline) {
    Str255 text;
    myFormatter(v, 0, text, &field, 0, 0);
    MoveTo(h, baseline);
    DrawString(text);
}

}  // namespace

// The result is truncated and not limited to the track: in the range 0 to 1, 0.25 gives 25 and 2
// gives 200, which places the thumb beyond the top end.
int32_t SliderPosition(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    if (span == 0.0) return 0;    // an empty range keeps the thumb at the bottom
    const double position = (value - minimum) * kTrackSteps / span;
    // NaN is caught here because clamp would let it through. The limit is applied while the number
    // is still a double, since converting an infinite or huge one to int32_t is undefined.
    if (std::isnan(position)) return 0;
    return static_cast<int32_t>(std::clamp<double>(position, -kPositionLimit, kPositionLimit));
}

void CSliderPane::ISliderPane(CView* anEnclosure, CBureaucrat* aSupervisor, double value, double minimum,
                              double maximum, Point position) {
    IPane(anEnclosure, aSupervisor, kSliderWidth, kSliderHeight, position.h, position.v, sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(true);
    itsEditBox = nullptr;
    editing = 0;
    faceErased = false;
    dMin = minimum;
    dMax = maximum;
    dValue = value;
    // SetThumbRect reads both thumbPos and trackRect, so the position and SetBarRects come before
    // it.
    thumbPos = SliderPosition(value, minimum, maximum);
    SetBarRects();
    SetThumbRect();
    // Both pictures are globals shared by the sliders. A load that gave null is tried again by the
    // next slider.
    if (gSlider == nullptr) gSlider = LoadItemPicture(kSliderFacePict);
    if (gSliderThumb == nullptr) gSliderThumb = LoadItemPicture(kSliderThumbPict);
}

void CSliderPane::Dispose() {
    // An open edit is accepted while the pane is still whole, before the polygon and the subviews
    // go.
    if (itsEditBox != nullptr && editing != 0) itsEditBox->accept(0, 0);
    if (thumbPoly != nullptr) KillPoly(thumbPoly);
    thumbPoly = nullptr;
    CPane::Dispose();    // the edit box goes with the subviews
}

// The pane itself is prepared last, so that its own drawing setup is the one in force afterwards.
void CSliderPane::PrepareBoth() {
    if (enclosure != nullptr) enclosure->Prepare();
    Prepare();
}

// ---- Value and position ----------------------------------------------------------------

void CSliderPane::SetDValue(double value, Boolean redraw) {
    // The value is stored as given, even outside dMin to dMax. Changing thumbPos before the erase
    // does no harm, as the erase works from thumbPoly, not from the position.
    dValue = value;
    thumbPos = SliderPosition(value, dMin, dMax);
    if (redraw && ReallyVisible()) {
        PrepareBoth();
        EraseCurrentThumb();
        DrawThumb();
    }
}

double CSliderPane::GetDValue() { return dValue; }
double CSliderPane::GetDMaxValue() { return dMax; }
double CSliderPane::GetDMinValue() { return dMin; }

// The inverse of SliderPosition. At 100 %, position 25 in the range 10 to 30 gives 20 * 25 / 100 +
// 10 = 15. The lower bound of 1 keeps the divisor from becoming zero.
void CSliderPane::CalcValueFromPosition() {
    const int16_t steps = std::max<int16_t>(1, SliderS(kTrackSteps));
    dValue = (dMax - dMin) * thumbPos / steps + dMin;
}

// A refused maximum leaves the range as it was. When the value no longer fits, it is worked out
// again from the unchanged thumb position, not cut to the limit: in 0 to 100 with value 80 at
// position 80, a new maximum of 50 gives 40.
void CSliderPane::SetDMaxValue(double value) {
    if (std::isnan(value) || value < dMin) {
        error(kSliderMaxError, nullptr, false);
        return;
    }
    dMax = value;
    if (dMax < dValue) CalcValueFromPosition();
}

void CSliderPane::SetDMinValue(double value) {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(value <= dMax)) {
        error(kSliderMinError, nullptr, false);
        return;
    }
    dMin = value;
    if (dValue < dMin) CalcValueFromPosition();
}

// The two limits are checked against each other and stored together. Going from 0 to 1 to 5 to 10
// works here, while SetDMinValue(5) alone would be refused against the old maximum.
void CSliderPane::SetMinAndMaxValues(double minimum, double maximum) {
    if (!(minimum <= maximum)) {
        error(kSliderMinError, nullptr, false);
        return;
    }
    dMin = minimum;
    dMax = maximum;
    if (dValue < dMin || dValue > dMax) CalcValueFromPosition();
}

// ---- Geometry -----------------------------------------------------------------------------

void CSliderPane::SetBarRects() {
    const Rect f = FrameRect16(frame);
    trackRect.left = static_cast<int16_t>(f.left + SliderS(43));
    trackRect.right = static_cast<int16_t>(trackRect.left + SliderS(14));
    trackRect.top = static_cast<int16_t>(f.top + SliderS(8));
    trackRect.bottom = static_cast<int16_t>(f.bottom - SliderS(7));
    // The arrows overlap the ends of the track: at 100 % this one reaches 10 pixels below the
    // frame's top and the track starts at 8. whereHit therefore has to test the arrows before the
    // track.
    upRect = Rect{f.top, trackRect.left, static_cast<int16_t>(f.top + SliderS(10)), trackRect.right};
    downRect = Rect{static_cast<int16_t>(f.bottom - SliderS(10)), trackRect.left, f.bottom, trackRect.right};
    maxRect.left = static_cast<int16_t>(f.left + SliderS(2));
    maxRect.right = static_cast<int16_t>(maxRect.left + SliderS(42));
    maxRect.top = static_cast<int16_t>(f.top + SliderS(5));
    maxRect.bottom = static_cast<int16_t>(maxRect.top + SliderS(10));
    minRect = Rect{static_cast<int16_t>(maxRect.top + SliderS(95)), maxRect.left, static_cast<int16_t>(maxRect.bottom + SliderS(95)),
                   maxRect.right};
}

// Needs a current trackRect. At 100 % the 7 added cancels the 7 that SetBarRects takes off, so
// position 0 puts the thumb's bottom on the frame's bottom and position 40 puts it 40 pixels
// higher. The result tells DrawThumb whether the outline must be rebuilt.
Boolean CSliderPane::SetThumbRect() {
    const Rect f = FrameRect16(frame);
    Rect r{};
    r.right = static_cast<int16_t>(f.right - SliderS(1));
    r.left = static_cast<int16_t>(r.right - SliderS(42));
    r.bottom = static_cast<int16_t>(SliderS(7) + trackRect.bottom - SliderS(thumbPos));
    r.top = static_cast<int16_t>(r.bottom - SliderS(15));
    const Boolean moved = r.top != thumbRect.top || r.left != thumbRect.left || r.bottom != thumbRect.bottom ||
                          r.right != thumbRect.right;
    thumbRect = r;
    return moved;
}

int16_t CSliderPane::whereHit(Point where) {
    if (PtInRect(where, &thumbRect)) return kSliderThumb;
    if (PtInRect(where, &upRect)) return kSliderUp;
    if (PtInRect(where, &downRect)) return kSliderDown;
    if (PtInRect(where, &maxRect)) return kSliderMaxLabel;
    if (PtInRect(where, &minRect)) return kSliderMinLabel;
    if (PtInRect(where, &trackRect)) return where.v < thumbRect.top ? kSliderTrackAbove : kSliderTrackBelow;
    return kSliderNoPart;
}

// ---- Clicks -------------------------------------------------------------------------------

void CSliderPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    PrepareBoth();
    if (!active) Activate();
    const int16_t part = whereHit(hitPt);
    if (part == kSliderThumb) {
        // Accepted before the task is set up, because a new limit can change thumbPos, which is
        // handed to the task below.
        if (itsEditBox != nullptr && editing != 0) itsEditBox->accept(0, 0);
        auto* task = new CThumbTask;
        task->IThumbTask(kThumbUndoName, thumbPos, this, trackRect.top, trackRect.bottom);
        const LongPt start{hitPt.v, hitPt.h};
        const LongRect pin = frame;
        TrackMouse(task, &start, &pin);
        if (supervisor != nullptr) supervisor->Notify(task);   // the move becomes undoable
        else task->Dispose();
    } else if (part > 0 && part <= 128) {
        DoGoodClick(part);
    } else {
        if (itsEditBox != nullptr && editing != 0) itsEditBox->accept(0, 0);
        if (enclosure != nullptr) {
            // A click on no part is passed to the enclosure, converted to the enclosure's
            // coordinates.
            LongPt p{hitPt.v, hitPt.h};
            FrameToEncl(&p);
            enclosure->DoClick(Point{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)}, modifierKeys, when);
        }
    }
}

void CSliderPane::DoGoodClick(int16_t part) {
    PrepareBoth();
    SetBarRects();
    // Stays 0 unless a label was clicked; CSliderKorvan reads it after this call to tell an opened
    // edit box from a finished step.
    editing = 0;
    if (part == kSliderMaxLabel || part == kSliderMinLabel) {
        editing = part == kSliderMaxLabel ? 1 : 2;
        if (gSimulation) gSimPauseAtMCOD = true;
        const Rect& label = editing == 1 ? maxRect : minRect;
        // One box serves both labels, so its size, place and value are set anew at each opening.
        if (itsEditBox == nullptr) {
            itsEditBox = new CEditMax;
            itsEditBox->IEditMax(this, this, static_cast<int16_t>(label.right - label.left - 3),
                                 static_cast<int16_t>(label.bottom - label.top + 1), static_cast<int16_t>(label.left + 1),
                                 label.top, false);
        }
        itsEditBox->Resize(static_cast<int16_t>(label.right - label.left - 3),
                           static_cast<int16_t>(label.bottom - label.top + 1));
        itsEditBox->Place(label.left + 1, label.top, false);
        itsEditBox->SetValue(editing == 1 ? dMax : dMin, 0);   // number format 0
        itsEditBox->BecomeGopher(true);
        itsEditBox->Activate();
        itsEditBox->Show();
        return;
    }
    // This is a range test, so the numeric order of the part constants matters.
    if (part >= kSliderDown && part <= kSliderTrackAbove) {
        SetBarRects();
        arrowStep = 0;
        lastArrowTime = static_cast<int32_t>(TickCount());
        AutoTrack(part);
        while (StillDown()) AutoTrack(part);
    }
}

// Called over and over while the button is down; the tick test sets the pace. Arrow steps exactly
// 7 ticks apart grow by one unit each time: with unit 1 they are 1, 2, 3 and take the thumb from 0
// to 1, 3, 6. A longer gap falls back to a step of 1.
void CSliderPane::AutoTrack(int16_t part) {
    const auto now = static_cast<int32_t>(TickCount());
    if (now - lastTrackTime <= kStepTicks) return;
    lastTrackTime = now;
    const int32_t unit = std::max(1, (trackRect.bottom - trackRect.top) / kTrackSteps);
    int32_t delta = 0;
    switch (part) {
    case kSliderDown:
    case kSliderUp:
        arrowStep = now - lastArrowTime < kArrowRepeatTicks ? arrowStep + unit : 1;
        lastArrowTime = now;
        delta = part == kSliderDown ? -arrowStep : arrowStep;
        break;
    case kSliderTrackBelow: delta = -10 * unit; break;
    case kSliderTrackAbove: delta = 10 * unit; break;
    default: break;
    }
    if (delta == 0) return;
    EraseCurrentThumb();
    thumbPos = std::clamp<int32_t>(thumbPos + delta, 0, kTrackSteps);
    CalcValueFromPosition();
    DrawThumb();
}

void CSliderPane::DoThumbDragged(int16_t position, Boolean fromMouse) {
    // Mouse positions grow downwards and thumb positions upwards, hence the flip: with
    // trackRect.top 20, a mouse position of 50 gives 70.
    thumbPos = fromMouse ? trackRect.top + kTrackSteps - position : position;
    CalcValueFromPosition();
    DrawThumb();
}

// ---- Range editing --------------------------------------------------------------------------

void CSliderPane::Adapt(double value, Boolean, int16_t) {
    if (itsEditBox != nullptr) {
        itsEditBox->Hide();
        itsEditBox->Deactivate();
        itsEditBox->typed = false;
    }
    if (enclosure != nullptr) enclosure->BecomeGopher(true);
    if (editing == 1) SetDMaxValue(value);
    else if (editing == 2) SetDMinValue(value);
    editing = 0;
    if (ReallyVisible()) {
        Prepare();
        EraseCurrentThumb();
    }
    // A new limit moves the thumb even when the value stays: 5 goes from position 50 to 25 when 0
    // to 10 becomes 0 to 20.
    SetDValue(dValue, true);
    // Called last, so that a subclass finds the range and value settled.
    UpdateValues();
}

void CSliderPane::UpdateValues() {}

// ---- Drawing ---------------------------------------------------------------------------------

void CSliderPane::Draw(Rect* area) {
    Prepare();
    justDraw(true);
    DrawThumb();
    if (itsEditBox != nullptr && editing != 0) {
        // Drawn after the face and thumb so that it lies over the label being edited. The pane is
        // prepared again afterwards because the box has put its own setup in force.
        itsEditBox->Prepare();
        itsEditBox->Show();
        itsEditBox->Activate();
        itsEditBox->Draw(area);
        Prepare();
    }
}

void CSliderPane::justDraw(Boolean erase) {
    SetBarRects();
    Rect f = FrameRect16(frame);
    if (gSlider != nullptr) {
        if (erase) {
            // Kept because the background is set to white below, while EraseCurrentThumb later
            // needs the colour the face was erased with.
            GetBackColor(&faceBack);
            faceErased = true;
            EraseRect(&f);
        }
        DrawPicture(gSlider, &f);
    }
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    DrawRange();
}

void CSliderPane::DrawRange() {
    TextFont(applFont);
    TextSize(SliderS(kRangeTextSize));
    TextFace(0);
    TextMode(srcOr);
    Rect r = maxRect;
    OffsetRect(&r, 0, -1);
    InsetRect(&r, 2, 0);
    DrawNumberIn(dMax, r, r.left, static_cast<int16_t>(r.bottom - 5));
    r = minRect;
    OffsetRect(&r, 0, -1);
    InsetRect(&r, 2, 0);
    DrawNumberIn(dMin, r, r.left, r.bottom);
}

void CSliderPane::DrawThumb() {
    // SetThumbRect stands first in the test so that thumbRect is updated even when no polygon
    // exists yet.
    if (SetThumbRect() || thumbPoly == nullptr) OutlineThumb();
    ErasePoly(thumbPoly);
    if (gSliderThumb != nullptr) DrawPicture(gSliderThumb, &thumbRect);
    PenNormal();
    ForeColor(blackColor);
    BackColor(whiteColor);
    DrawThumbVal();
}

void CSliderPane::OutlineThumb() {
    if (thumbPoly != nullptr) KillPoly(thumbPoly);
    const Rect& t = thumbRect;
    // While the polygon is open, the lines are recorded instead of drawn. They form five corners
    // with the point at the left, 7 pixels below the top at 100 %.
    thumbPoly = OpenPoly();
    MoveTo(t.right, t.bottom);
    LineTo(t.right, t.top);
    LineTo(static_cast<int16_t>(t.left + SliderS(7)), t.top);
    LineTo(static_cast<int16_t>(t.left - SliderS(1)), static_cast<int16_t>(t.top + SliderS(7)));
    LineTo(static_cast<int16_t>(t.left + SliderS(7)), t.bottom);
    LineTo(t.right, t.bottom);
    ClosePoly();
}

void CSliderPane::DrawThumbVal() {
    TextFont(applFont);
    TextSize(SliderS(kRangeTextSize));
    TextFace(0);
    TextMode(srcOr);
    Rect r = thumbRect;
    InsetRect(&r, SliderS(1), SliderS(2));
    r.left = static_cast<int16_t>(r.left + SliderS(7) + 2);
    r.top = static_cast<int16_t>(r.top - 1);
    DrawNumberIn(dValue, r, static_cast<int16_t>(r.left + SliderS(1)), static_cast<int16_t>(r.bottom - SliderS(2)));
}

void CSliderPane::EraseCurrentThumb() {
    Prepare();
    // The face picture is only lines: what fills the old thumb's place is the erase.
    if (faceErased) RGBBackColor(&faceBack);
    if (thumbPoly != nullptr) ErasePoly(thumbPoly);
    // Restores the face lines and range numbers the erase cut into, and sets the background back
    // to white.
    justDraw(false);
}

// ---- Cursor -----------------------------------------------------------------------------------

void CSliderPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (whereHit(where) != kSliderNoPart) SetCursor(&qd.arrow);
    else if (enclosure != nullptr) enclosure->AdjustCursor(where, mouseRgn);
    // Asked for in both cases, also when the enclosure has chosen the cursor.
    AskForItemTip(kSliderName);
}
