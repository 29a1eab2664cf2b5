// toolbox/windows/WindowFrames.cpp
#include "toolbox/windows/WindowFrames.h"

#include "toolbox/quickdraw/QuickDraw.h"

namespace windows {

namespace {

// Turns a window definition id into a frame: its style, the global rectangles of its parts, their
// drawing and the part code for a click. StyleOf decodes the id and PartsOf applies that style to
// the content rectangle. Drawing and hit testing both start from PartsOf, so a change of geometry
// there reaches both. No rectangle is cached, so a moved port or a changed highlight counts at the
// next call. The drawing functions work in global coordinates and rely on the caller for the port
// and the clip.
constexpr int16_t kDocTitle = 20;        // title bar 19 rows and the line under it
constexpr int16_t kFloatTitle = 12;
constexpr int16_t kBoxSize = 11;         // close and zoom boxes
constexpr int16_t kFloatBoxSize = 7;
constexpr int16_t kGrowSize = 15;

constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kFace{0xDDDD, 0xDDDD, 0xDDDD};
constexpr RGBColor kStripe{0x8888, 0x8888, 0x8888};
constexpr RGBColor kInactiveText{0x8888, 0x8888, 0x8888};

// A part that PartsOf leaves zeroed counts as empty, which is how drawing and hit testing learn
// that a window lacks it.
bool Empty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }

void Fill(const Rect& r, const RGBColor& c) {
    RGBForeColor(&c);
    PaintRect(&r);
}

void Frame(const Rect& r, const RGBColor& c) {
    RGBForeColor(&c);
    FrameRect(&r);
}

}  // namespace

// The id splits into a family (upper bits) and a 4-bit variant. Id 8 is family 0, variant 8: its
// low three bits are 0, so the default case gives a document with a size box, and bit 8 adds the
// zoom box. Id 12 has low bits 4 and gets the zoom box without the size box.
FrameStyle StyleOf(int16_t procID) {
    const int16_t family = static_cast<int16_t>(procID >> 4);
    const int16_t variant = static_cast<int16_t>(procID & 15);
    if (family == floatProc >> 4) {
        // Floating variants: 1 plain, 3 grow, 5 zoom, 7 zoom and grow.
        return {FrameKind::kFloating, true, (variant & 2) != 0, (variant & 4) != 0, kFloatTitle, 1, 1};
    }
    if (family == 0) {
        switch (variant & 7) {
            case dBoxProc: return {FrameKind::kDialog, false, false, false, 0, 8, 0};
            case plainDBox: return {FrameKind::kPlain, false, false, false, 0, 1, 0};
            case altDBoxProc: return {FrameKind::kAltDialog, false, false, false, 0, 1, 2};
            case movableDBoxProc: return {FrameKind::kMovableDialog, true, false, false, kDocTitle, 1, 1};
            case noGrowDocProc: return {FrameKind::kDocument, true, false, (variant & 8) != 0, kDocTitle, 1, 1};
            default: return {FrameKind::kDocument, true, true, (variant & 8) != 0, kDocTitle, 1, 1};
        }
    }
    // Rounded and unknown definitions: a document window without a size box.
    return {FrameKind::kDocument, true, false, false, kDocTitle, 1, 1};
}

Rect GlobalContent(WindowPeek w) {
    // Subtracting the origin of the bitmap bounds turns local into global: with bounds.left at
    // -100, a portRect.left of 0 becomes 100. Recalculate adds the same origin to go back.
    Rect r = w->port.portRect;
    OffsetRect(&r, static_cast<int16_t>(-w->port.portBits.bounds.left),
               static_cast<int16_t>(-w->port.portBits.bounds.top));
    return r;
}

FrameParts PartsOf(WindowPeek w) {
    const FrameStyle s = StyleOf(w->procID);
    FrameParts p{};
    p.content = GlobalContent(w);
    const Rect& c = p.content;
    // The border already holds the title bar's lower line, hence the minus one: with a document's
    // content top at 100, the frame starts at 100 - 1 - 19 = 80 and the title bar takes rows 80 to
    // 99.
    p.frame = Rect{static_cast<int16_t>(c.top - s.border - (s.titled ? s.titleHeight - 1 : 0)),
                   static_cast<int16_t>(c.left - s.border), static_cast<int16_t>(c.bottom + s.border),
                   static_cast<int16_t>(c.right + s.border)};
    p.struc = p.frame;
    p.struc.bottom = static_cast<int16_t>(p.struc.bottom + s.shadow);
    p.struc.right = static_cast<int16_t>(p.struc.right + s.shadow);
    if (s.titled) {
        p.titleBar = Rect{p.frame.top, p.frame.left, static_cast<int16_t>(c.top), p.frame.right};
        const int16_t box = s.kind == FrameKind::kFloating ? kFloatBoxSize : kBoxSize;
        const int16_t inset = s.kind == FrameKind::kFloating ? 3 : 8;
        // Centers the box, with an odd spare row going below it: 11 rows in a bar from 80 to 100
        // start at 80 + 9 / 2 = 84.
        const int16_t top = static_cast<int16_t>(p.titleBar.top + (p.titleBar.bottom - p.titleBar.top - box) / 2);
        // A movable dialog gets no close box even with goAwayFlag set, so a click at that spot
        // drags.
        if (w->goAwayFlag && s.kind != FrameKind::kMovableDialog)
            p.goAway = Rect{top, static_cast<int16_t>(c.left + inset), static_cast<int16_t>(top + box),
                            static_cast<int16_t>(c.left + inset + box)};
        if (s.zoom)
            p.zoom = Rect{top, static_cast<int16_t>(c.right - inset - box), static_cast<int16_t>(top + box),
                          static_cast<int16_t>(c.right - inset)};
    }
    // The size box lies inside the content, so HitWindow has to look for it there and not in the
    // frame.
    if (s.grow)
        p.grow = Rect{static_cast<int16_t>(c.bottom - kGrowSize), static_cast<int16_t>(c.right - kGrowSize),
                      c.bottom, c.right};
    return p;
}

void DrawGoAwayBox(WindowPeek w, bool pressed) {
    const FrameParts p = PartsOf(w);
    // An inactive window shows no boxes, in step with HitWindow, which ignores them there.
    if (Empty(p.goAway) || !w->hilited) return;
    Rect r = p.goAway;
    Fill(r, kWhite);
    Frame(r, kBlack);
    if (pressed) {
        RGBForeColor(&kBlack);
        // One clear pixel stays between the cross and the outline: in an 11-pixel box the strokes
        // run from offset 2 to offset 8.
        MoveTo(r.left + 2, r.top + 2);
        LineTo(r.right - 3, r.bottom - 3);
        MoveTo(r.right - 3, r.top + 2);
        LineTo(r.left + 2, r.bottom - 3);
    }
}

void DrawZoomBox(WindowPeek w, bool pressed) {
    const FrameParts p = PartsOf(w);
    if (Empty(p.zoom) || !w->hilited) return;
    Rect r = p.zoom;
    Fill(r, pressed ? kStripe : kWhite);
    Frame(r, kBlack);
    // The small square shares the box's top left corner; for 11 pixels its side is 11 / 2 + 1 = 6.
    Rect inner{r.top, r.left, static_cast<int16_t>(r.top + (r.bottom - r.top) / 2 + 1),
               static_cast<int16_t>(r.left + (r.right - r.left) / 2 + 1)};
    Frame(inner, kBlack);
}

void DrawFrame(WindowPeek w) {
    const FrameStyle s = StyleOf(w->procID);
    const FrameParts p = PartsOf(w);
    PenNormal();
    Frame(p.frame, kBlack);
    if (s.shadow > 0) {
        RGBForeColor(&kBlack);
        // Each strip starts `shadow` pixels along its edge, which makes the shadow look cast down
        // and to the right.
        Rect right{static_cast<int16_t>(p.frame.top + s.shadow), p.frame.right, p.struc.bottom, p.struc.right};
        Rect bottom{p.frame.bottom, static_cast<int16_t>(p.frame.left + s.shadow), p.struc.bottom, p.struc.right};
        PaintRect(&right);
        PaintRect(&bottom);
    }
    if (s.kind == FrameKind::kDialog) {
        // A plain line, a white band and a thick line, as modal dialogs are framed.
        Rect band = p.frame;
        InsetRect(&band, 1, 1);
        // This fill covers the content's area too. The callers of PaintFrameIn take the content
        // out of the clip; without that it would be wiped.
        Fill(band, kWhite);
        Rect thick = band;
        InsetRect(&thick, 2, 2);
        // The 8-pixel border adds up from the outside in: 1 line, 2 white, 3 thick, 2 white.
        // FrameRect uses the pen size, so it must be reset afterwards.
        PenSize(3, 3);
        Frame(thick, w->hilited ? kBlack : kStripe);
        PenNormal();
    }
    if (!s.titled) return;

    // The title bar: stripes and boxes while active, plain and gray-titled while not.
    Rect bar = p.titleBar;
    InsetRect(&bar, 1, 0);
    bar.top = static_cast<int16_t>(bar.top + 1);
    bar.bottom = static_cast<int16_t>(bar.bottom - 1);
    Fill(bar, w->hilited ? kFace : kWhite);
    RGBForeColor(&kBlack);
    MoveTo(p.titleBar.left, static_cast<int16_t>(p.titleBar.bottom - 1));
    LineTo(static_cast<int16_t>(p.titleBar.right - 1), static_cast<int16_t>(p.titleBar.bottom - 1));
    if (w->hilited) {
        RGBForeColor(&kStripe);
        // With the bar's rows at 81 to 98, stripes fall on 83, 85 and so on to 95. They run the
        // full width; the title and the boxes are painted over them.
        for (int16_t v = static_cast<int16_t>(bar.top + 2); v < bar.bottom - 2; v = static_cast<int16_t>(v + 2)) {
            MoveTo(static_cast<int16_t>(bar.left + 2), v);
            LineTo(static_cast<int16_t>(bar.right - 3), v);
        }
    }
    // The first byte of a Pascal string is its length, so an empty title leaves the stripes
    // unbroken.
    if (s.kind != FrameKind::kFloating && w->titleHandle != nullptr && **w->titleHandle > 0) {
        TextFont(systemFont);
        TextSize(12);
        TextFace(normal);
        const unsigned char* title = *w->titleHandle;
        int16_t width = StringWidth(title);
        // Keeps 32 pixels at each end for the boxes: a bar 198 wide leaves 134, so a 200-pixel
        // title counts as 134 and the clip below cuts off the rest.
        const int16_t room = static_cast<int16_t>(bar.right - bar.left - 2 * 32);
        if (width > room) width = room > 0 ? room : 0;
        const int16_t left = static_cast<int16_t>(bar.left + (bar.right - bar.left - width) / 2);
        Rect gap{bar.top, static_cast<int16_t>(left - 6), bar.bottom, static_cast<int16_t>(left + width + 6)};
        Fill(gap, w->hilited ? kFace : kWhite);
        w->titleWidth = width;
        RGBForeColor(w->hilited ? &kBlack : &kInactiveText);
        RGBBackColor(w->hilited ? &kFace : &kWhite);
        RgnHandle saved = NewRgn();
        GetClip(saved);
        RgnHandle clip = NewRgn();
        RectRgn(clip, &gap);
        // Intersecting with the caller's clip keeps the title inside the area being repaired;
        // `gap` alone could paint over a window in front.
        SectRgn(clip, saved, clip);
        SetClip(clip);
        MoveTo(left, static_cast<int16_t>(bar.bottom - 4));
        DrawString(title);
        SetClip(saved);
        DisposeRgn(clip);
        DisposeRgn(saved);
        RGBBackColor(&kWhite);
    }
    // The boxes come last because the bar's fill and stripes would cover them.
    DrawGoAwayBox(w, false);
    DrawZoomBox(w, false);
    RGBForeColor(&kBlack);
}

int16_t HitWindow(WindowPeek w, Point pt) {
    const FrameParts p = PartsOf(w);
    // The structure includes the shadow, so a click there still hits the window. The boxes are
    // tested before the title bar, which contains them.
    if (!PtInRect(pt, &p.struc)) return inDesk;
    if (PtInRect(pt, &p.content)) {
        if (w->hilited && !Empty(p.grow) && PtInRect(pt, &p.grow)) return inGrow;
        return inContent;
    }
    if (w->hilited && !Empty(p.goAway) && PtInRect(pt, &p.goAway)) return inGoAway;
    if (w->hilited && !Empty(p.zoom) && PtInRect(pt, &p.zoom)) {
        // Zoomed in to the standard state, the box zooms back out to the user's.
        if (w->dataHandle != nullptr) {
            const WStateData& st = *reinterpret_cast<WStateDataPtr>(*w->dataHandle);
            if (EqualRect(&st.stdState, &p.content)) return inZoomIn;
        }
        return inZoomOut;
    }
    if (!Empty(p.titleBar) && PtInRect(pt, &p.titleBar)) return inDrag;
    // The edges of a titled window drag it; a dialog's border belongs to its content.
    return StyleOf(w->procID).titled ? inDrag : inContent;
}

}  // namespace windows
