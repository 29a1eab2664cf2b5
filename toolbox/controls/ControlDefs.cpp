// toolbox/controls/ControlDefs.cpp
#include "toolbox/controls/ControlDefs.h"

#include <algorithm>
#include <cstring>

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/WindowHooks.h"

namespace controls {

namespace {

// One length serves three parts: both arrow boxes and the thumb are this many pixels along the
// bar, so changing it also changes the thumb's travel.
constexpr int16_t kArrow = 16;
constexpr int16_t kMark = 12;           // check box and radio button
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGray{0x8888, 0x8888, 0x8888};
constexpr RGBColor kTrack{0xCCCC, 0xCCCC, 0xCCCC};
constexpr RGBColor kFace{0xDDDD, 0xDDDD, 0xDDDD};

// Two highlight codes mean a dimmed control. HitControl then finds no part in it, and
// ScrollBarGeometry gives it no thumb.
bool Active(ControlHandle c) { return (*c)->contrlHilite != kControlInactivePart && (*c)->contrlHilite != 254; }

// This changes the current port's text settings and does not put them back; Redraw relies on its
// InOwner for that.
void SetText() {
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
}

// Centres the title's ascent and descent in the height of r. With r from 0 to 20, ascent 12 and
// descent 3, the baseline is (20 + 12 - 3) / 2 = 14. The font must be set before, as SetText does.
void TitleAt(ControlHandle c, int16_t h, const Rect& r, const RGBColor& ink) {
    RGBForeColor(&ink);
    FontInfo fi;
    GetFontInfo(&fi);
    const int16_t base = static_cast<int16_t>(r.top + (r.bottom - r.top + fi.ascent - fi.descent) / 2);
    MoveTo(h, base);
    DrawString((*c)->contrlTitle);
}

// The box is painted afresh each time, so a released arrow needs no erasing. In an inactive bar
// the box stays empty.
void DrawArrow(const Rect& r, bool vertical, bool up, bool hilite, bool active) {
    RGBForeColor(hilite ? &kBlack : &kFace);
    PaintRect(&r);
    RGBForeColor(&kBlack);
    FrameRect(&r);
    if (!active) return;
    RGBForeColor(hilite ? &kWhite : &kBlack);
    const int16_t ch = static_cast<int16_t>((r.left + r.right) / 2), cv = static_cast<int16_t>((r.top + r.bottom) / 2);
    // Four lines of 1, 3, 5 and 7 pixels make the triangle, with i as half the width. For up, d
    // runs from -2 to 1, so the tip lies nearest the start of the bar; otherwise it runs from 1 to
    // -2 and the tip lies at the other side.
    for (int16_t i = 0; i < 4; ++i) {
        // A triangle pointing at the bar's end.
        const int16_t d = up ? static_cast<int16_t>(-2 + i) : static_cast<int16_t>(1 - i);
        if (vertical) {
            MoveTo(static_cast<int16_t>(ch - i), static_cast<int16_t>(cv + d));
            LineTo(static_cast<int16_t>(ch + i), static_cast<int16_t>(cv + d));
        } else {
            MoveTo(static_cast<int16_t>(ch + d), static_cast<int16_t>(cv - i));
            LineTo(static_cast<int16_t>(ch + d), static_cast<int16_t>(cv + i));
        }
    }
}

}  // namespace

// The kind comes from procID alone. Ids 16 to 31 are scroll bars, and below 16 just the low three
// bits count, so 9 gives the same kind as 1. An id that fits no case is treated as a button.
Kind KindOf(ControlHandle c) {
    const int16_t id = (*c)->procID;
    if (id >= popupMenuProc && id < popupMenuProc + 16) return Kind::kPopup;
    if ((id >> 4) == 1) return Kind::kScrollBar;
    if ((id >> 4) == 0) {
        switch (id & 7) {
            case checkBoxProc: return Kind::kCheckBox;
            case radioButProc: return Kind::kRadio;
            default: return Kind::kButton;
        }
    }
    return Kind::kButton;
}

// Nothing is cached: the parts are worked out from the record at each call, so drawing, hit
// testing and tracking agree as long as the record is unchanged. The longer side gives the
// direction, and a square bar counts as horizontal.
ScrollGeometry ScrollBarGeometry(ControlHandle c) {
    const Rect r = (*c)->contrlRect;
    ScrollGeometry g{};
    g.vertical = (r.bottom - r.top) > (r.right - r.left);
    if (g.vertical) {
        g.up = Rect{r.top, r.left, static_cast<int16_t>(r.top + kArrow), r.right};
        g.down = Rect{static_cast<int16_t>(r.bottom - kArrow), r.left, r.bottom, r.right};
        g.track = Rect{g.up.bottom, r.left, g.down.top, r.right};
        // A bar shorter than three arrow lengths has no room for a thumb. At 40 pixels the track
        // is 8, and 8 - 16 is raised to 0, which also keeps the thumb empty below.
        g.travel = static_cast<int16_t>(std::max(0, g.track.bottom - g.track.top - kArrow));
    } else {
        g.up = Rect{r.top, r.left, r.bottom, static_cast<int16_t>(r.left + kArrow)};
        g.down = Rect{r.top, static_cast<int16_t>(r.right - kArrow), r.bottom, r.right};
        g.track = Rect{r.top, g.up.right, r.bottom, g.down.left};
        g.travel = static_cast<int16_t>(std::max(0, g.track.right - g.track.left - kArrow));
    }
    const ControlRecord& k = **c;
    // If this fails the thumb keeps the zero rectangle from g{}, which callers detect with
    // EmptyRect. The test on the range also prevents a division by zero.
    if (k.contrlMax > k.contrlMin && Active(c) && g.travel > 0) {
        // Multiplying before dividing keeps the fraction. A bar 200 long has a track of 168 and a
        // travel of 152, so value 50 in 0 to 100 puts the thumb at 50 * 152 / 100 = 76.
        const int32_t offset = static_cast<int32_t>(k.contrlValue - k.contrlMin) * g.travel / (k.contrlMax - k.contrlMin);
        if (g.vertical)
            g.thumb = Rect{static_cast<int16_t>(g.track.top + offset), r.left,
                           static_cast<int16_t>(g.track.top + offset + kArrow), r.right};
        else
            g.thumb = Rect{r.top, static_cast<int16_t>(g.track.left + offset), r.bottom,
                           static_cast<int16_t>(g.track.left + offset + kArrow)};
    }
    return g;
}

// The reverse of the thumb's placing in ScrollBarGeometry, but rounded to the nearest value. With
// a travel of 100 and a range of 0 to 10, offset 44 gives (440 + 50) / 100 = 4 and offset 46 gives
// 5.
int16_t ValueForThumb(ControlHandle c, int32_t offset) {
    const ScrollGeometry g = ScrollBarGeometry(c);
    const ControlRecord& k = **c;
    // Without a thumb no offset has a meaning, so the present value is returned and the division
    // by travel is avoided.
    if (g.travel <= 0 || k.contrlMax <= k.contrlMin) return k.contrlValue;
    offset = std::clamp<int32_t>(offset, 0, g.travel);
    const int32_t span = k.contrlMax - k.contrlMin;
    return static_cast<int16_t>(k.contrlMin + (offset * span + g.travel / 2) / g.travel);
}

// The title's width is read from behind the PopupPrivateData, where SetUpPopup stored it before
// giving the record a new maximum. A control without a title uses its whole rectangle as the box,
// whatever width was stored.
Rect PopupBox(ControlHandle c) {
    Rect r = (*c)->contrlRect;
    const Handle data = (*c)->contrlData;
    int16_t titleWidth = 0;
    if (data != nullptr && (*c)->contrlTitle[0] > 0) {
        // The title's width was given as the maximum when the pop-up was made.
        std::memcpy(&titleWidth, *data + sizeof(PopupPrivateData), sizeof titleWidth);
    }
    // A title width larger than the control leaves a box of no width at the right edge, not one
    // turned inside out.
    r.left = static_cast<int16_t>(std::min<int>(r.left + titleWidth, r.right));
    return r;
}

// The caller must have made the owner's port current and must restore its pen, colours and font,
// as Redraw does. Each kind paints its own background first, so a change of state needs no
// separate erasing.
void DrawControl(ControlHandle c) {
    ControlRecord& k = **c;
    if (k.contrlVis == 0) return;
    PenNormal();
    SetText();
    const Rect r = k.contrlRect;
    const bool active = Active(c);
    // A dimmed control also has a highlight other than zero, so without the test for active it
    // would be drawn as pressed.
    const bool lit = k.contrlHilite != 0 && active;
    switch (KindOf(c)) {
        case Kind::kButton: {
            RGBForeColor(lit ? &kBlack : &kFace);
            PaintRoundRect(&r, 10, 10);
            RGBForeColor(&kBlack);
            FrameRoundRect(&r, 10, 10);
            if (k.isDefault) {
                // The default button's ring: a second, heavier outline inside the first.
                Rect ring = r;
                // The frame is drawn inside its rectangle, so the outline takes the first pixel
                // from the edge, the second stays free, and the ring fills the third and fourth.
                InsetRect(&ring, 2, 2);
                PenSize(2, 2);
                FrameRoundRect(&ring, 8, 8);
                PenNormal();
            }
            const int16_t width = StringWidth(k.contrlTitle);
            TitleAt(c, static_cast<int16_t>(r.left + (r.right - r.left - width) / 2), r,
                    lit ? kWhite : (active ? kBlack : kGray));
            break;
        }
        case Kind::kCheckBox:
        case Kind::kRadio: {
            // The whole rectangle is cleared, not just the box, because the old mark and a longer
            // old title may still be there.
            RGBForeColor(&kWhite);
            PaintRect(&r);
            const int16_t top = static_cast<int16_t>(r.top + (r.bottom - r.top - kMark) / 2);
            Rect box{top, static_cast<int16_t>(r.left + 2), static_cast<int16_t>(top + kMark),
                     static_cast<int16_t>(r.left + 2 + kMark)};
            const bool radio = KindOf(c) == Kind::kRadio;
            RGBForeColor(active ? &kBlack : &kGray);
            if (radio)
                FrameOval(&box);
            else
                FrameRect(&box);
            // While pressed, a second outline just inside the first makes the border two pixels
            // thick.
            if (lit) {
                Rect in = box;
                InsetRect(&in, 1, 1);
                if (radio)
                    FrameOval(&in);
                else
                    FrameRect(&in);
            }
            // Zero is off. For a radio button all other values show the dot; a check box shows a
            // dash for 2 and a cross for the rest.
            if (k.contrlValue != 0) {
                if (radio) {
                    Rect dot = box;
                    InsetRect(&dot, 3, 3);
                    PaintOval(&dot);
                } else if (k.contrlValue == 2) {
                    MoveTo(static_cast<int16_t>(box.left + 3), static_cast<int16_t>(box.top + kMark / 2));
                    LineTo(static_cast<int16_t>(box.right - 4), static_cast<int16_t>(box.top + kMark / 2));
                } else {
                    // A rectangle's right and bottom lie just past its last pixels, so the cross
                    // ends one short of them to stay within the box.
                    MoveTo(box.left, box.top);
                    LineTo(static_cast<int16_t>(box.right - 1), static_cast<int16_t>(box.bottom - 1));
                    MoveTo(static_cast<int16_t>(box.right - 1), box.top);
                    LineTo(box.left, static_cast<int16_t>(box.bottom - 1));
                }
            }
            TitleAt(c, static_cast<int16_t>(box.right + 5), r, active ? kBlack : kGray);
            break;
        }
        case Kind::kScrollBar: {
            // A scroll bar looks as its window does: dimmed under a dialog, also when the
            // program was not told that the window lost the front.
            const bool active = Active(c) && windows::ShowsActiveLook(k.contrlOwner);
            // The geometry looks at the control's own highlight and not at the window's look, so a
            // thumb may be given here even when the bar is to be drawn inactive.
            const ScrollGeometry g = ScrollBarGeometry(c);
            RGBForeColor(active ? &kTrack : &kWhite);
            PaintRect(&g.track);
            RGBForeColor(&kBlack);
            FrameRect(&r);
            // While a page area is held down, the track is darkened from the arrow to the near
            // edge of the thumb. TrackControl sets this highlight and takes it off again.
            if (active && k.contrlHilite == inPageUp) {
                RGBForeColor(&kGray);
                Rect page = g.track;
                if (g.vertical) page.bottom = g.thumb.top; else page.right = g.thumb.left;
                PaintRect(&page);
            } else if (active && k.contrlHilite == inPageDown) {
                RGBForeColor(&kGray);
                Rect page = g.track;
                if (g.vertical) page.top = g.thumb.bottom; else page.left = g.thumb.right;
                PaintRect(&page);
            }
            DrawArrow(g.up, g.vertical, true, k.contrlHilite == inUpButton, active);
            DrawArrow(g.down, g.vertical, false, k.contrlHilite == inDownButton, active);
            // Both tests are needed: the first covers a window that has lost its active look, the
            // second a bar with no range or no room.
            if (active && !EmptyRect(&g.thumb)) {
                RGBForeColor(&kFace);
                PaintRect(&g.thumb);
                RGBForeColor(&kBlack);
                FrameRect(&g.thumb);
            }
            break;
        }
        case Kind::kPopup: {
            RGBForeColor(&kWhite);
            PaintRect(&r);
            const Rect box = PopupBox(c);
            if (k.contrlTitle[0] > 0) TitleAt(c, r.left, r, active ? kBlack : kGray);
            RGBForeColor(lit ? &kBlack : &kWhite);
            PaintRect(&box);
            RGBForeColor(&kBlack);
            FrameRect(&box);
            // This strip lies one pixel outside the control's rectangle, so EraseArea has to clear
            // one pixel more than contrlRect.
            Rect shadowRight{static_cast<int16_t>(box.top + 2), box.right, static_cast<int16_t>(box.bottom + 1),
                             static_cast<int16_t>(box.right + 1)};
            PaintRect(&shadowRight);
            MenuHandle menu = GetControlPopupMenuHandle(c);
            // The item starts as an empty string, so a control whose menu was not found still gets
            // its box and draws no text.
            Str255 item{};
            if (menu) GetMenuItemText(menu, k.contrlValue, item);
            const RGBColor& ink = lit ? kWhite : (active ? kBlack : kGray);
            // The text is clipped to the box less 18 pixels at the right, so a long item cannot
            // run under the triangle. The clip is also cut with the one already set, so nothing is
            // drawn where the caller had excluded it.
            RgnHandle saved = NewRgn();
            GetClip(saved);
            Rect textArea = box;
            textArea.right = static_cast<int16_t>(textArea.right - 18);
            RgnHandle clip = NewRgn();
            RectRgn(clip, &textArea);
            SectRgn(clip, saved, clip);
            SetClip(clip);
            RGBForeColor(&ink);
            FontInfo fi;
            GetFontInfo(&fi);
            MoveTo(static_cast<int16_t>(box.left + 8),
                   static_cast<int16_t>(box.top + (box.bottom - box.top + fi.ascent - fi.descent) / 2));
            DrawString(item);
            SetClip(saved);
            DisposeRgn(clip);
            DisposeRgn(saved);
            // Five lines of 10, 8, 6, 4 and 2 pixels form a triangle pointing down. It lies in the
            // strip kept free of text, so the old clip must be back before it is drawn.
            const int16_t h = static_cast<int16_t>(box.right - 14), v = static_cast<int16_t>((box.top + box.bottom) / 2 - 2);
            for (int16_t i = 0; i < 5; ++i) {
                MoveTo(static_cast<int16_t>(h + i), static_cast<int16_t>(v + i));
                LineTo(static_cast<int16_t>(h + 9 - i), static_cast<int16_t>(v + i));
            }
            break;
        }
    }
    RGBForeColor(&kBlack);
}

// The point is in the owner's local coordinates. Hidden and dimmed controls never report a part,
// which makes FindControl look past them to the next in the list.
ControlPartCode HitControl(ControlHandle c, Point pt) {
    const ControlRecord& k = **c;
    if (k.contrlVis == 0 || !Active(c) || !PtInRect(pt, &k.contrlRect)) return kControlNoPart;
    switch (KindOf(c)) {
        case Kind::kButton: return inButton;
        case Kind::kCheckBox:
        case Kind::kRadio: return inCheckBox;
        case Kind::kPopup: {
            const Rect box = PopupBox(c);
            // A click on the title, left of the box, does not count as a hit.
            return PtInRect(pt, &box) ? kControlMenuPart : kControlNoPart;
        }
        case Kind::kScrollBar: {
            const ScrollGeometry g = ScrollBarGeometry(c);
            if (PtInRect(pt, &g.up)) return inUpButton;
            if (PtInRect(pt, &g.down)) return inDownButton;
            // With no thumb the track between the arrows does not respond, while the arrows,
            // tested before, still do.
            if (EmptyRect(&g.thumb)) return kControlNoPart;
            if (PtInRect(pt, &g.thumb)) return inThumb;
            // The point is now in neither an arrow nor the thumb, so comparing it with the thumb's
            // near edge is enough to tell the two page areas apart.
            const bool before = g.vertical ? pt.v < g.thumb.top : pt.h < g.thumb.left;
            return before ? inPageUp : inPageDown;
        }
    }
    return kControlNoPart;
}

}  // namespace controls
