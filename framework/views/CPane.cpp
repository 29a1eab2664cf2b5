// framework/views/CPane.cpp
#include "framework/views/CPane.h"

#include <algorithm>

#include "framework/core/CEnvironment.h"
#include "framework/core/CList.h"
#include "framework/core/CMouseTask.h"
#include "framework/views/CPaneBorder.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/windows/Windows.h"

// Places a rectangular pane in its enclosure, draws it with its subpanes, and converts between
// window, frame, enclosure and QuickDraw coordinates. The origins tie these together: a window
// position plus the origin gives the frame position. The aperture is the part of the frame that
// shows through the enclosures; a change to it is passed down to the subviews. Prepare sets port,
// origin and clip, but returns at once for the pane already prepared, so a change to any of them
// needs ForceNextPrepare. While printing is set, the clip follows printClip and the current port
// is used.
DEFINE_CLASS_INFO(CPane, CView)

Rect CPane::cPageArea{0, 0, 0, 0};

const Pattern gCarbonGray{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern gCarbonBlack{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

namespace {

// Keeps the low 16 bits and drops the rest, so 70000 becomes 70000 - 65536 = 4464.
int16_t Low16(int32_t v) { return static_cast<int16_t>(v); }

// The rectangle as its two corner points moved; 16-bit arithmetic as QuickDraw's.
void OffsetQD(Rect* r, int32_t dh, int32_t dv) { OffsetRect(r, Low16(dh), Low16(dv)); }

void OffsetSub(CObject* pane, void* amounts) {
    const int32_t* a = static_cast<const int32_t*>(amounts);
    // No redraw is asked of the subpanes: when one is wanted, the pane being moved has already
    // invalidated its own area before and after the move.
    static_cast<CPane*>(pane)->Offset(a[0], a[1], false);
}
void CalcApertureOf(CObject* pane) { static_cast<CPane*>(pane)->CalcAperture(); }
void AboutToPrintOf(CObject* pane, void* pages) {
    int16_t first = static_cast<int16_t*>(pages)[0];   // copies: a subpane cannot change the caller's
    int16_t last = static_cast<int16_t*>(pages)[1];
    static_cast<CPane*>(pane)->AboutToPrint(&first, &last);
}
void DonePrintingOf(CObject* pane) { static_cast<CPane*>(pane)->DonePrinting(); }

Point TopLeftOf(GrafPtr port) { return Point{port->portRect.top, port->portRect.left}; }

GrafPtr CurrentPort() {
    GrafPtr port;
    GetPort(&port);
    return port;
}

}  // namespace

// --- Initialisation -----------------------------------------------------------------------------

void CPane::IPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                  int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    IView(anEnclosure, aSupervisor);
    visible = true;
    active = true;
    width = aWidth;
    height = aHeight;
    horizEncl = aHEncl;
    vertEncl = aVEncl;
    horizSizing = aHSizing;
    vertSizing = aVSizing;
    redrawAllOnResize = true;
    printClip = clipFRAME;
    IPaneX();
}

Size CPane::TemplateSize() { return kPaneTemplateSize; }

void CPane::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CView::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    width = t.Word(kTemplWidth);
    height = t.Word(kTemplHeight);
    horizEncl = t.Word(kTemplHEncl);
    vertEncl = t.Word(kTemplVEncl);
    horizSizing = static_cast<SizingOption>(t.Byte(kTemplHSizing));
    vertSizing = static_cast<SizingOption>(t.Byte(kTemplVSizing));
    redrawAllOnResize = t.Word(kTemplRedrawAll) != 0;
    printClip = static_cast<ClipOption>(t.Byte(kTemplPrintClip));
    IPaneX();
}

// The common end of IPane and IViewTemp. It must run after size, position and visibility are set,
// because the frame and aperture are worked out from them here.
void CPane::IPaneX() {
    border = nullptr;
    lastTask = nullptr;
    if (enclosure == nullptr) {
        // A pane needs an enclosure: sound the alarm and leave the pane without a port.
        for (int i = 0; i < 5; ++i) SysBeep(2);
        printing = false;
        macPort = nullptr;
        frame = LongRect{0, 0, height, width};
        aperture = LongRect{0, 0, 0, 0};
    } else {
        enclosure->AddSubview(this);
        printing = false;
        macPort = enclosure->GetMacPort();
        // The order matters: CalcAperture converts with the origins that CalcFrame sets and cuts
        // against the new frame.
        CalcFrame();
        CalcAperture();
    }
    environment = nullptr;
    showEnabled = true;
    linkState = 0;
}

void CPane::Dispose() {
    __ForgetObject(environment);
    __ForgetObject(border);
    // Whoever keeps this pane's undo task drops it.
    if (lastTask != nullptr && supervisor != nullptr) supervisor->NotifyClean(nullptr);
    CView::Dispose();
}

// --- Frame and origin -----------------------------------------------------------------------------

void CPane::GetOrigin(int32_t* hOrigin, int32_t* vOrigin) {
    *hOrigin = horizOrigin;
    *vOrigin = vertOrigin;
}
void CPane::GetFrame(LongRect* theFrame) { *theFrame = frame; }
void CPane::GetAperture(LongRect* theAperture) { *theAperture = aperture; }

void CPane::SetFrameOrigin(int32_t hOrigin, int32_t vOrigin) {
    OffsetLongRect(&frame, hOrigin - frame.left, vOrigin - frame.top);
    ForceNextPrepare();
}

void CPane::GetLengths(int16_t* theWidth, int16_t* theHeight) {
    *theWidth = width;
    *theHeight = height;
}

void CPane::GetPixelExtent(int32_t* hExtent, int32_t* vExtent) {
    *hExtent = width;
    *vExtent = height;
}

// The location reported by the enclosure is used as a window position: h = 30 with frame.left 0
// gives horizOrigin -30, and frame position 0 then converts back to window position 30.
void CPane::CalcFrame() {
    frame = LongRect{0, 0, height, width};
    int16_t h = 0, v = 0;
    enclosure->SubpaneLocation(horizEncl, vertEncl, &h, &v);
    horizOrigin = frame.left - h;
    vertOrigin = frame.top - v;
    ForceNextPrepare();
}

// The delta holds how far each edge moves. With width 100, left -10 and right 5, the width becomes
// 115 and horizOrigin drops by -10, that is, rises by 10, so the left edge lands 10 further left
// in the window and the right edge 5 further right.
void CPane::ResizeFrame(const Rect* delta) {
    width = static_cast<int16_t>(width + delta->right - delta->left);
    height = static_cast<int16_t>(height + delta->bottom - delta->top);
    frame = LongRect{0, 0, height, width};
    horizOrigin -= delta->left;
    vertOrigin -= delta->top;
    ForceNextPrepare();
}

void CPane::CalcAperture() {
    const LongRect old = aperture;
    LongRect encl{};
    enclosure->GetAperture(&encl);
    // The enclosure's aperture is in its own frame coordinates and has to be converted before it
    // can be cut with this frame.
    EnclToFrameR(&encl);
    SectLongRect(&encl, &frame, &aperture);
    ForceNextPrepare();
    // A subpane's aperture is cut from this one, so an unchanged result ends the descent here.
    if (!EqualLongRect(&old, &aperture) && subviews != nullptr) subviews->DoForEach(CalcApertureOf);
}

// --- Placement ------------------------------------------------------------------------------------------

void CPane::Offset(int32_t hOffset, int32_t vOffset, Boolean redraw) {
    if (redraw) {
        // The old place is invalidated before the origins change and the new place after the
        // aperture has been worked out again; both are needed, or the pane would stay drawn where
        // it was.
        Refresh();
        RefreshBorder();
    }
    // The origin runs against the movement: moving 10 to the right takes a horizOrigin of -30 to
    // -40.
    horizOrigin -= hOffset;
    vertOrigin -= vOffset;
    int32_t eh, ev;
    enclosure->GetOrigin(&eh, &ev);
    // The position in the enclosure is derived again from both origins. When a subpane moves along
    // with its enclosure, both origins have changed by the same amount and the result is the same
    // as before.
    horizEncl = frame.left + eh - horizOrigin;
    vertEncl = frame.top + ev - vertOrigin;
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Subpanes keep window-based origins of their own, so they must be moved by the same amounts
    // to stay in place within this pane. Each one then works out its aperture again with its new
    // origin.
    if (subviews != nullptr) {
        int32_t amounts[2] = {hOffset, vOffset};
        subviews->DoForEach1(OffsetSub, amounts);
    }
}

void CPane::Place(int32_t hEncl, int32_t vEncl, Boolean redraw) {
    horizEncl = hEncl;
    vertEncl = vEncl;
    int16_t h = 0, v = 0;
    enclosure->SubpaneLocation(hEncl, vEncl, &h, &v);
    // Offset wants a distance, so the present window position is taken from the wanted one: with
    // horizOrigin -30 and frame.left 0 the pane stands at 30, and a target of 45 gives -30 - 0 +
    // 45 = 15.
    Offset(horizOrigin - frame.left + h, vertOrigin - frame.top + v, redraw);
}

void CPane::ChangeSize(const Rect* delta, Boolean redraw) {
    // The old aperture, origins and border rectangle are noted before the resize, because they are
    // needed afterwards to find what has stayed in place.
    const LongRect oldAperture = aperture;
    const int32_t oldH = horizOrigin, oldV = vertOrigin;
    Rect oldBorder{};
    if (border != nullptr) BorderRectInWindow(&oldBorder);
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    ResizeFrame(delta);
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
        if (!redrawAllOnResize && ReallyVisible()) {
            // What stayed in place need not be drawn again.
            LongRect kept{};
            LongRect oldInNew = oldAperture;
            // The old aperture is in the old frame's coordinates. If the left edge went 10 to the
            // left, horizOrigin rose by 10, and content that was at 0 is now at 10, so the
            // rectangle is shifted by the same 10.
            OffsetLongRect(&oldInNew, horizOrigin - oldH, vertOrigin - oldV);
            if (SectLongRect(&oldInNew, &aperture, &kept)) {
                Prepare();
                Rect q{};
                FrameToQDR(&kept, &q);
                ValidRect(&q);
            }
            if (border != nullptr) {
                Rect newBorder{}, both{};
                BorderRectInWindow(&newBorder);
                // The border rectangles are in window coordinates, so the port must not have this
                // pane's origin when ValidRect is called. Where there is no window view, the port
                // is set to origin 0, 0 by hand.
                if (CView* window = GetTCLWindow()) window->Prepare();
                else {
                    MacSetPort(macPort);
                    SetOrigin(0, 0);
                    ForceNextPrepare();
                }
                if (SectRect(&oldBorder, &newBorder, &both)) ValidRect(&both);
                Prepare();
            }
        }
    }
    // The subpanes come last, because AdjustToEnclosure reads this pane's new origin and aperture.
    // They receive the same edge movements and answer by their own sizing options.
    if (subviews != nullptr) subviews->DoForEach1(Pane_AdjustToEnclosure, const_cast<Rect*>(delta));
}

// Turns the movement of the enclosure's edges into a move or a size change. If only the right edge
// moves, by 20, a pane fixed to the left stays, one fixed to the right moves 20, and an elastic
// one grows 20 wider. The other options write nothing, so the caller must pass in zeros.
void CPane::AdjustHoriz(const Rect* delta, Rect* sizeChange, int16_t* move, Boolean* moved, Boolean* resized) {
    switch (horizSizing) {
    case sizFIXEDLEFT: *move = delta->left; break;
    case sizFIXEDRIGHT: *move = delta->right; break;
    case sizELASTIC:
        sizeChange->left = delta->left;
        sizeChange->right = delta->right;
        break;
    default: break;   // 2, 3 act vertically; 4 ignores size changes
    }
    if (*move != 0) *moved = true;
    if (sizeChange->left != 0 || sizeChange->right != 0) *resized = true;
}

// Works as AdjustHoriz does, but writes only top and bottom of sizeChange, which is why both can
// fill the same rectangle.
void CPane::AdjustVert(const Rect* delta, Rect* sizeChange, int16_t* move, Boolean* moved, Boolean* resized) {
    switch (vertSizing) {
    case sizFIXEDTOP: *move = delta->top; break;
    case sizFIXEDBOTTOM: *move = delta->bottom; break;
    case sizELASTIC:
        sizeChange->top = delta->top;
        sizeChange->bottom = delta->bottom;
        break;
    default: break;   // 0, 1 act horizontally; 4 ignores size changes
    }
    if (*move != 0) *moved = true;
    if (sizeChange->top != 0 || sizeChange->bottom != 0) *resized = true;
}

void CPane::AdjustToEnclosure(const Rect* delta) {
    int16_t hMove = 0, vMove = 0;
    Rect sizeChange{0, 0, 0, 0};
    Boolean moved = false, resized = false;
    AdjustHoriz(delta, &sizeChange, &hMove, &moved, &resized);
    AdjustVert(delta, &sizeChange, &vMove, &moved, &resized);
    if (moved) Offset(hMove, vMove, true);
    if (resized) ChangeSize(&sizeChange, true);
    // Offset and ChangeSize work out the aperture themselves. A pane that does neither still needs
    // it done, as the visible part of the enclosure may have changed around it.
    if (!moved && !resized) CalcAperture();
}

void CPane::EnclosureScrolled(int32_t hScroll, int32_t vScroll) {
    const int32_t h = horizSizing == sizFIXEDSTICKY ? hScroll : 0;
    const int32_t v = vertSizing == sizFIXEDSTICKY ? vScroll : 0;
    // Only a sticky direction answers, moving against the scroll: with just vertSizing sticky, a
    // scroll of (5, 8) becomes an offset of (0, -8).
    if (h != 0 || v != 0) Offset(-h, -v, false);
}

namespace {

// Takes r in the enclosure's coordinates and brings it into this pane's, so that the difference
// between the left or top edges is the distance to move. Only right and bottom of the size change
// are filled, so ChangeSize leaves the position that Offset has just set. A pane 80 wide fitted to
// 100 gets right = 20.
void FitTo(CPane* pane, LongRect r, Boolean horiz, Boolean vert) {
    pane->EnclToFrameR(&r);
    int16_t hMove = 0, vMove = 0;
    Rect size{0, 0, 0, 0};
    if (horiz) {
        hMove = static_cast<int16_t>(r.left - pane->frame.left);
        size.right = static_cast<int16_t>((r.right - r.left) - pane->width);
    }
    if (vert) {
        vMove = static_cast<int16_t>(r.top - pane->frame.top);
        size.bottom = static_cast<int16_t>((r.bottom - r.top) - pane->height);
    }
    pane->Offset(hMove, vMove, false);
    pane->ChangeSize(&size, false);
}

}  // namespace

void CPane::FitToEnclosure(Boolean horiz, Boolean vert) {
    LongRect r{};
    enclosure->GetInterior(&r);
    FitTo(this, r, horiz, vert);
}

void CPane::FitToEnclFrame(Boolean horiz, Boolean vert) {
    LongRect r{};
    enclosure->GetFrame(&r);
    FitTo(this, r, horiz, vert);
}

void CPane::CenterWithinEnclosure(Boolean horiz, Boolean vert) {
    LongRect r{};
    enclosure->GetInterior(&r);
    EnclToFrameR(&r);
    int32_t hMove = 0, vMove = 0;
    // Half the spare room plus the distance between the left edges. For an interior 200 wide and a
    // pane 80 wide standing 10 from its left, this is 60 - 10 = 50, which leaves the pane 60 from
    // the left. A pane wider than the interior gets a negative half and sticks out on both sides.
    if (horiz) hMove = ((r.right - r.left) - width) / 2 + (r.left - frame.left);
    if (vert) vMove = ((r.bottom - r.top) - height) / 2 + (r.top - frame.top);
    Offset(hMove, vMove, false);
}

// --- Visibility -----------------------------------------------------------------------------------------

Boolean CPane::ReallyVisible() {
    if (!visible) return false;
    // A frame whose window coordinates leave 16 bits cannot be drawn.
    if (frame.left - horizOrigin < -32768 || frame.right - horizOrigin > 32767 ||
        frame.top - vertOrigin < -32768 || frame.bottom - vertOrigin > 32767)
        return false;
    // One hidden enclosure anywhere up the chain hides the pane, and a pane without an enclosure
    // is not visible.
    return enclosure != nullptr && enclosure->ReallyVisible();
}

Boolean CPane::TrulyVisible() {
    if (macPort == nullptr) return false;
    const GrafPtr saved = CurrentPort();
    MacSetPort(macPort);
    Rect global{};
    FrameToGlobalR(&frame, &global);
    const Point topLeft = TopLeftOf(macPort);
    Point globalTopLeft = topLeft;
    LocalToGlobal(&globalTopLeft);
    // SetOrigin shifts the port's visRgn along with its coordinates. With the origin at the global
    // position of the top left corner, local and global coordinates coincide, so the region can be
    // compared with the global rectangle.
    SetOrigin(globalTopLeft.h, globalTopLeft.v);
    const Boolean shown = RectInRgn(&global, macPort->visRgn);
    SetOrigin(topLeft.h, topLeft.v);
    MacSetPort(saved);
    // The port and its origin were changed without Prepare, so the recorded prepared view can no
    // longer be relied on.
    ForceNextPrepare();
    return shown;
}

Boolean CPane::Contains(Point thePoint) {
    LongPt p;
    WindToFrame(thePoint, &p);
    // Tested against the aperture rather than the frame, so a point on a part that the enclosure
    // cuts off does not count.
    return PtInLongRect(&p, &aperture);
}

void CPane::Show() {
    if (visible) return;
    CView::Show();
    Refresh();
    RefreshBorder();
}

void CPane::Hide() {
    if (!visible) return;
    // Invalidated before the pane is hidden, because Refresh does nothing for a pane that is not
    // visible. Show takes the two steps the other way round for the same reason.
    Refresh();
    RefreshBorder();
    CView::Hide();
}

CView* CPane::GetTCLWindow() {
    if (macPort == nullptr) return nullptr;
    // The window's refCon is read as a pointer to its view object, so a window used with panes
    // must hold either that or zero. For zero the callers set up the port themselves.
    return reinterpret_cast<CView*>(GetWRefCon(reinterpret_cast<WindowPtr>(macPort)));
}

int16_t CPane::GetHelpResID() {
    CView* window = GetTCLWindow();
    return window != nullptr ? window->GetHelpResID() : CView::GetHelpResID();
}

// --- Drawing ----------------------------------------------------------------------------------------------

void CPane::PortOrigin(int16_t* h, int16_t* v) const {
    // QuickDraw's origin has only 16 bits. The conversions to and from port coordinates read the
    // chosen origin back from the port's top left corner, so they follow whichever branch was
    // taken here.
    if (longCoordinates) {
        *h = static_cast<int16_t>(ReducedOrigin(horizOrigin));
        *v = static_cast<int16_t>(ReducedOrigin(vertOrigin));
    } else {
        *h = Low16(horizOrigin);
        *v = Low16(vertOrigin);
    }
}

void CPane::Prepare() {
    if (cPreparedView == this) return;
    CView::Prepare();
    if (!printing) {
        MacSetPort(macPort);
        int16_t h, v;
        PortOrigin(&h, &v);
        SetOrigin(h, v);
        Rect clip{};
        // FrameToQDR calls Prepare again, which returns at once because CView::Prepare has already
        // recorded this pane. It also reads the port's top left, so SetOrigin must come before it.
        if (longCoordinates) FrameToQDR(&aperture, &clip);
        else LongToQDRect(&aperture, &clip);
        ClipRect(&clip);
    } else {
        // MacSetPort is left out here: printing draws into whichever port is current, not into
        // macPort.
        PrepareToPrint();
    }
    RestoreEnvironment();
}

void CPane::RestoreEnvironment() {
    if (environment != nullptr) environment->Restore();
}

void CPane::Draw(Rect*) {}

// The area comes in window coordinates, which the pane shares with its subpanes, so it can be
// handed on to them; Draw receives it in port coordinates. The pane draws before its subpanes,
// which therefore lie on top of it.
void CPane::DrawAll(Rect* area) {
    Prepare();
    Rect r = *area;
    OffsetRect(&r, Low16(horizOrigin), Low16(vertOrigin));
    if (!printing) {
        Rect ap{};
        FrameToQDR(&aperture, &ap);
        SectRect(&r, &ap, &r);
        ClipRect(&r);
    }
    Draw(&r);
    // patBic clears the pixels under the set bits of the pattern, which dims what Draw has just
    // drawn. Subpanes are drawn later and dim themselves by their own showEnabled.
    if (!showEnabled) {
        PenPat(&gCarbonGray);
        PenMode(patBic);
        PaintRect(&r);
        PenNormal();
    }
    if (subviews != nullptr) {
        Rect subArea = *area;
        if (!printing) {
            Rect ap{};
            FrameToWindR(&aperture, &ap);
            SectRect(&ap, area, &subArea);
        }
        subviews->DoForEach1(Pane_Draw, &subArea);
    }
}

// Needs a border; the callers test for one first.
void CPane::BorderRectInWindow(Rect* r) {
    FrameToWindR(&frame, r);
    border->CalcBorderRect(r);
}

void Pane_Draw(CObject* item, void* areaParam) {
    CPane* pane = static_cast<CPane*>(item);
    const Rect* area = static_cast<const Rect*>(areaParam);
    if (!pane->ReallyVisible()) return;
    if (pane->border != nullptr) {
        Rect w{}, b{}, clip{};
        pane->FrameToWindR(&pane->frame, &w);
        b = w;
        pane->border->CalcBorderRect(&b);
        // The border is drawn apart from the content, since the clip that Prepare sets ends at the
        // aperture and would cut off a border lying outside it.
        if (SectRect(&b, area, &clip)) {
            if (!pane->printing) {
                if (CView* window = pane->GetTCLWindow()) window->Prepare();
                else {
                    MacSetPort(pane->macPort);
                    SetOrigin(0, 0);
                }
            } else {
                SetOrigin(0, 0);
            }
            ClipRect(&clip);
            // Origin and clip now suit the border, so the pane's next Prepare must do its full
            // work before the content is drawn.
            CView::ForceNextPrepare();
            pane->border->DrawBorder(&w);
            if (!pane->showEnabled) {
                PenPat(&gCarbonGray);
                PenMode(patBic);
                PaintRect(&b);
                PenNormal();
            }
        }
    }
    if (!pane->printing) {
        Rect ap{}, content{};
        pane->FrameToWindR(&pane->aperture, &ap);
        if (SectRect(&ap, area, &content)) pane->DrawAll(&content);
    } else {
        // A printed page is not limited to what shows on the screen, so the area goes on without
        // being cut to the aperture.
        Rect whole = *area;
        pane->DrawAll(&whole);
    }
}

void Pane_AdjustToEnclosure(CObject* pane, void* delta) {
    static_cast<CPane*>(pane)->AdjustToEnclosure(static_cast<const Rect*>(delta));
}

void Pane_Refresh(CObject* pane) { static_cast<CPane*>(pane)->Refresh(); }

void CPane::RefreshLongRect(const LongRect* area) {
    Rect q{};
    // SectAperture also prepares the pane, so InvalRect acts in the right port and only on the
    // part that shows. Nothing is invalidated while printing.
    if (ReallyVisible() && SectAperture(area, &q) && !printing) InvalRect(&q);
    // Our Window Manager takes the update region as it stands: nothing to pass on.
}

void CPane::Refresh() { RefreshLongRect(&frame); }

void CPane::RefreshRect(const Rect* area) {
    LongRect r;
    QDToLongRect(area, &r);
    RefreshLongRect(&r);
}

void CPane::RefreshBorder() {
    if (border == nullptr || macPort == nullptr) return;
    Rect b{};
    BorderRectInWindow(&b);
    if (CView* window = GetTCLWindow()) window->Prepare();
    else {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ForceNextPrepare();
    }
    InvalRect(&b);
}

void CPane::SetBorder(CPaneBorder* aBorder) {
    Rect globalAperture{};
    FrameToGlobalR(&aperture, &globalAperture);
    const WindowPeek window = reinterpret_cast<WindowPeek>(macPort);
    // This must be read before the InvalRect calls below, which add to updateRgn themselves. That
    // region is in global coordinates, hence the global aperture.
    const Boolean inUpdate = window != nullptr && window->updateRgn != nullptr &&
                             RectInRgn(&globalAperture, window->updateRgn);
    Rect w{};
    FrameToWindR(&frame, &w);
    if (CView* win = GetTCLWindow()) win->Prepare();
    else if (macPort != nullptr) {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        ForceNextPrepare();
    }
    if (border != nullptr) {
        Rect b = w;
        border->CalcBorderRect(&b);
        if (macPort != nullptr) InvalRect(&b);
        __ForgetObject(border);
    }
    border = aBorder;
    if (border != nullptr) {
        Rect b = w;
        border->CalcBorderRect(&b);
        if (macPort != nullptr) InvalRect(&b);
    }
    // If part of the content was already waiting for an update, validating it would cancel that
    // drawing, so the aperture is then left invalid.
    if (!inUpdate && macPort != nullptr) {
        Rect ap{};
        FrameToWindR(&aperture, &ap);
        ValidRect(&ap);   // only the ring of the border is drawn again
    }
}

void CPane::SetResBorder(int16_t borderID) {
    __ForgetObject(border);
    CPaneBorder* b = new CPaneBorder;
    b->pane = this;
    TRY {
        b->IResPaneBorder(borderID);
    } CATCH {
        b->Dispose();
    } ENDTRY
    border = b;
}

CPaneBorder* CPane::GetBorder() { return border; }

// --- Printing -------------------------------------------------------------------------------------------

void CPane::Paginate(PrinterPages* printer, int16_t, int16_t) { printer->SetStrips(1, 1); }

// Puts this pane and its subpanes into printing mode, which lasts until DonePrinting is called.
void CPane::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    printing = true;
    // Prepare takes another path while printing, so a pane that is already prepared has to be set
    // up again.
    ForceNextPrepare();
    if (subviews != nullptr) {
        int16_t pages[2] = {*firstPage, *lastPage};
        subviews->DoForEach1(AboutToPrintOf, pages);
    }
}

void CPane::PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) {
    LongRect area{};
    printer->GetPageArea(pageNum, &area);
    // Kept in a static member, in window coordinates, so that this pane and its subpanes can clip
    // to the page when their printClip is clipPAGE. It is emptied again after the drawing.
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    LongRect page{frame.top, frame.left, frame.top + pageHeight, frame.left + pageWidth};
    Rect r{};
    FrameToWindR(&page, &r);
    DrawAll(&r);
    cPageArea = Rect{0, 0, 0, 0};
}

void CPane::DonePrinting() {
    printing = false;
    ForceNextPrepare();
    if (subviews != nullptr) subviews->DoForEach(DonePrintingOf);
}

void CPane::PrepareToPrint() {
    int16_t h, v;
    PortOrigin(&h, &v);
    SetOrigin(h, v);
    Rect clip{};
    switch (printClip) {
    case clipAPERTURE: FrameToQDR(&aperture, &clip); break;
    case clipFRAME: FrameToQDR(&frame, &clip); break;
    case clipPAGE:
        // Both ways bring the page area from window to port coordinates. With long coordinates the
        // port's top left is added; otherwise port and frame coordinates agree, and the way leads
        // through the frame.
        if (longCoordinates) {
            clip = cPageArea;
            const Point tl = TopLeftOf(CurrentPort());
            OffsetRect(&clip, tl.h, tl.v);
        } else {
            LongRect r;
            WindToFrameR(&cPageArea, &r);
            LongToQDRect(&r, &clip);
        }
        break;
    }
    ClipRect(&clip);
}

void CPane::SetPrintClip(ClipOption aClip) { printClip = aClip; }

// --- Coordinates -------------------------------------------------------------------------------------------

void CPane::WindToFrame(Point windPt, LongPt* framePt) {
    // With horizOrigin -30, a click at window position 50 is at 20 in the frame.
    framePt->h = windPt.h + horizOrigin;
    framePt->v = windPt.v + vertOrigin;
}

void CPane::WindToFrameR(const Rect* windRect, LongRect* frameRect) {
    QDToLongRect(windRect, frameRect);
    OffsetLongRect(frameRect, horizOrigin, vertOrigin);
}

void CPane::FrameToWind(const LongPt* framePt, Point* windPt) {
    windPt->h = Low16(framePt->h - horizOrigin);   // wraps: the low 16 bits
    windPt->v = Low16(framePt->v - vertOrigin);
}

void CPane::FrameToWindR(const LongRect* frameRect, Rect* windRect) {
    LongRect r = *frameRect;
    OffsetLongRect(&r, -horizOrigin, -vertOrigin);
    LongToQDRect(&r, windRect);   // clamps
}

// Passes through window coordinates by taking off the enclosure's origin and adding this pane's.
// With an enclosure origin of 100 and horizOrigin -30, position 145 is 45 in the window and 15 in
// this frame.
void CPane::EnclToFrame(LongPt* enclPt) {
    int32_t eh, ev;
    enclosure->GetOrigin(&eh, &ev);
    enclPt->h += horizOrigin - eh;
    enclPt->v += vertOrigin - ev;
}

void CPane::EnclToFrameR(LongRect* enclRect) {
    int32_t eh, ev;
    enclosure->GetOrigin(&eh, &ev);
    OffsetLongRect(enclRect, horizOrigin - eh, vertOrigin - ev);
}

void CPane::FrameToEncl(LongPt* framePt) {
    int32_t eh, ev;
    enclosure->GetOrigin(&eh, &ev);
    framePt->h += eh - horizOrigin;
    framePt->v += ev - vertOrigin;
}

void CPane::FrameToEnclR(LongRect* frameRect) {
    int32_t eh, ev;
    enclosure->GetOrigin(&eh, &ev);
    OffsetLongRect(frameRect, eh - horizOrigin, ev - vertOrigin);
}

void CPane::QDToFrame(Point qdPt, LongPt* framePt) {
    Prepare();
    // Without long coordinates the port's origin is the frame's own, so a port position is already
    // a frame position and only needs widening.
    if (!longCoordinates) {
        QDToLongPt(qdPt, framePt);
        return;
    }
    WindToFrame(qdPt, framePt);
    // The port's top left is taken off to undo the reduced origin. A port position of 512 with
    // port left 500 is 12 in the window, and with horizOrigin 70000 it is 70012 in the frame.
    const Point tl = TopLeftOf(CurrentPort());
    framePt->h -= tl.h;
    framePt->v -= tl.v;
}

void CPane::QDToFrameR(const Rect* qdRect, LongRect* frameRect) {
    Prepare();
    if (!longCoordinates) {
        QDToLongRect(qdRect, frameRect);
        return;
    }
    WindToFrameR(qdRect, frameRect);
    const Point tl = TopLeftOf(CurrentPort());
    OffsetLongRect(frameRect, -tl.h, -tl.v);
}

void CPane::FrameToQD(const LongPt* framePt, Point* qdPt) {
    Prepare();
    if (!longCoordinates) {
        LongToQDPt(framePt, qdPt);
        return;
    }
    FrameToWind(framePt, qdPt);
    const Point tl = TopLeftOf(CurrentPort());
    qdPt->h = static_cast<int16_t>(qdPt->h + tl.h);
    qdPt->v = static_cast<int16_t>(qdPt->v + tl.v);
}

// Makes this pane the prepared one as a side effect, so the current port, origin and clip may be
// different for the caller afterwards.
void CPane::FrameToQDR(const LongRect* frameRect, Rect* qdRect) {
    Prepare();
    if (!longCoordinates) {
        LongToQDRect(frameRect, qdRect);
        return;
    }
    FrameToWindR(frameRect, qdRect);
    const Point tl = TopLeftOf(CurrentPort());
    OffsetRect(qdRect, tl.h, tl.v);
}

void CPane::FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) {
    LongToQDRect(frameRect, globalRect);
    Rect content{0, 0, 0, 0};
    const WindowPeek window = reinterpret_cast<WindowPeek>(macPort);
    // The content region is in global coordinates, so the corner of its box is where window
    // position 0, 0 lies on the screen. Without a window the result stays in window coordinates.
    if (window != nullptr && window->contRgn != nullptr) content = (**window->contRgn).rgnBBox;
    OffsetQD(globalRect, content.left - horizOrigin, content.top - vertOrigin);
}

Boolean CPane::SectAperture(const LongRect* frameRect, Rect* qdRect) {
    Prepare();
    LongRect both{};
    if (SectLongRect(frameRect, &aperture, &both)) {
        FrameToQDR(&both, qdRect);
        // Checked once more after the conversion, since narrowing to 16 bits can leave an empty
        // rectangle from a long one that was not.
        return !EmptyRect(qdRect);
    }
    *qdRect = Rect{0, 0, 0, 0};
    return false;
}

// --- Mouse ------------------------------------------------------------------------------------------------------

void CPane::TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect* pinRect) {
    Prepare();
    LongPt start = *startPt;
    theTask->BeginTracking(&start);
    // The task may move its start (onto a corner, onto the grid); a release that came
    // before the first pass ends where the mouse was pressed, as the mouse gives it.
    LongPt current = *startPt, previous = start;
    while (StillDown()) {
        // Repeated on each pass because the task may have prepared another pane, and GetMouse
        // answers in the coordinates of the current port.
        Prepare();
        Point mouse;
        GetMouse(&mouse);
        QDToFrame(mouse, &current);
        // Pinned before the task sees it, so KeepTracking works only with positions held to
        // pinRect, which is in frame coordinates.
        PinInRect(pinRect, &current);
        theTask->KeepTracking(&current, &previous, &start);
        previous = current;
    }
    Prepare();
    EventRecord up{};
    // The mouse-up event holds the place of the release itself, which may differ from the last
    // position polled. OSEventAvail leaves the event in the queue; if none is found, the last
    // position stands.
    if (OSEventAvail(mUpMask, &up)) {
        Point where = up.where;
        GlobalToLocal(&where);
        QDToFrame(where, &current);
    }
    PinInRect(pinRect, &current);
    theTask->EndTracking(&current, &previous, &start);
}

// --- Long rectangles -------------------------------------------------------------------------------------------

namespace {

// The L functions have no pane parameter and rely on the view prepared last. If that is a pane,
// the rectangle is read in its frame coordinates, so the caller must have prepared the pane it
// means to draw in; otherwise the rectangle is only narrowed to 16 bits.
void ToQD(const LongRect* r, Rect* q) {
    if (member(CView::cPreparedView, CPane)) static_cast<CPane*>(CView::cPreparedView)->FrameToQDR(r, q);
    else LongToQDRect(r, q);
}

}  // namespace

// Erasing goes through the shell, while framing, inverting and filling call QuickDraw directly.
void LEraseRect(const LongRect* r) {
    Rect q;
    ToQD(r, &q);
    TheShellForViews().EraseRectKorvan(&q);
}

void LFrameRect(const LongRect* r) {
    Rect q;
    ToQD(r, &q);
    MacFrameRect(&q);
}

void LInvertRect(const LongRect* r) {
    Rect q;
    ToQD(r, &q);
    MacInvertRect(&q);
}

void LFillRect(const LongRect* r, Pattern pattern) {
    Rect q;
    ToQD(r, &q);
    MacFillRect(&q, &pattern);
}
