// framework/views/CPaneBorder.cpp
#include "framework/views/CPaneBorder.h"

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/ProgramResources.h"
#include "framework/views/CPane.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Describes a border around a pane's rectangle and draws it. IPaneBorder or IResPaneBorder fills
// in the description, the setters change it, CalcBorderRect turns it into the outer rectangle, and
// DrawBorder starts from that rectangle, so the two must agree about pen and shadow sizes. The
// setters for shape, shadow and rounding all go through SetBorderFlags, so the last one called
// decides the shape. No setter redraws anything by itself.
DEFINE_CLASS_INFO(CPaneBorder, CObject)

namespace {

// 'PBrd': 30 bytes, big-endian as stored (the type is the program's own and the fields
// are read where they lie).
constexpr Size kPBrdSize = 30;
// Byte offsets into the resource. The pen, shadow and rounding pairs lie vertical first, whereas
// the setters take horizontal first.
constexpr int kPBrdFlags = 0;          // 32-bit
constexpr int kPBrdPenHeight = 4;
constexpr int kPBrdPenWidth = 6;
constexpr int kPBrdShadowOffsetV = 8;
constexpr int kPBrdShadowOffsetH = 10;
constexpr int kPBrdShadowSizeV = 12;
constexpr int kPBrdShadowSizeH = 14;
constexpr int kPBrdRoundingV = 16;
constexpr int kPBrdRoundingH = 18;
constexpr int kPBrdPatternID = 20;     // a 'PAT ', 0 for black
constexpr int kPBrdMargin = 22;        // top, left, bottom, right

// Builds the word byte by byte, so neither the host's byte order nor alignment matters. The result
// is signed: bytes FF FE give -2. The handle is dereferenced at each call, so a block that has
// moved since the last one is still found.
int16_t Word(Handle h, int offset) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*h) + offset;
    return static_cast<int16_t>(p[0] << 8 | p[1]);
}

// The low word passes through uint16_t because Word is signed: for bytes 00 00 80 01 it returns
// -32767, whose sign bits would otherwise fill the upper half. With the cast the result is 32769.
int32_t PaneBorderLong(Handle h, int offset) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(Word(h, offset))) << 16 |
                                static_cast<uint16_t>(Word(h, offset + 2)));
}

}  // namespace

// The shadow's offset and size are only preset: even a full frame has no shadow until SetShadow is
// called. aPane may be null, since DrawBorder tests it.
void CPaneBorder::IPaneBorder(int16_t flags, CPane* aPane) {
    penSize = Point{1, 1};
    shadowOffset = Point{2, 2};
    shadowSize = Point{2, 2};
    rounding = Point{16, 16};
    hasShadow = false;
    margin = Rect{0, 0, 0, 0};
    SetBorderFlags(flags);
    SetPattern(&gCarbonBlack);
    pane = aPane;
}

// Applies the stored fields through the setters, flags first. Two positive shadow sizes then make
// SetShadow replace the stored shape by the frame, so the later test for the rounded shape fails:
// flags 32 with shadow sizes 2 and 2 end as a shadowed frame, with 0 and 0 as a rounded one.
void CPaneBorder::IResPaneBorder(int16_t borderID) {
    Handle res = nullptr;
    Handle pat = nullptr;
    TRY {
        hasShadow = false;
        int16_t patternID = 0;
        {
            UsingProgramResources programFile;
            const Boolean saved = SetAllocation(true);
            res = GetResourceCanFail('PBrd', borderID);
            // A 'PBrd' shorter than its 30 bytes is damaged.
            if (res != nullptr && GetHandleSize(res) < kPBrdSize) {
                // Failure does not return here, so the allocation setting must be put back first.
                SetAllocation(saved);
                Failure(mapReadErr, 0);
            }
            if (res != nullptr) patternID = Word(res, kPBrdPatternID);
            if (res != nullptr && patternID != 0)
                pat = reinterpret_cast<Handle>(::GetPattern(patternID));
            SetAllocation(saved);
        }
        FailNILRes(res);
        if (patternID > 0) FailNILRes(pat);
        if (pat != nullptr) {
            SetPattern(reinterpret_cast<const Pattern*>(*pat));
            // SetPattern has copied the pattern into the object, so its block may be purged from
            // now on.
            HPurge(pat);
        } else {
            // Reached for pattern ID 0, and for a negative ID that did not load; a missing
            // positive ID has already failed above.
            SetPattern(&gCarbonBlack);
        }
        SetBorderFlags(PaneBorderLong(res, kPBrdFlags));
        SetPenSize(Word(res, kPBrdPenWidth), Word(res, kPBrdPenHeight));
        if (Word(res, kPBrdShadowSizeH) > 0 && Word(res, kPBrdShadowSizeV) > 0)
            SetShadow(Word(res, kPBrdShadowOffsetH), Word(res, kPBrdShadowOffsetV), Word(res, kPBrdShadowSizeH),
                      Word(res, kPBrdShadowSizeV));
        if (borderFlags & kBorderRounded) SetRounding(Word(res, kPBrdRoundingH), Word(res, kPBrdRoundingV));
        Rect m{Word(res, kPBrdMargin), Word(res, kPBrdMargin + 2), Word(res, kPBrdMargin + 4),
               Word(res, kPBrdMargin + 6)};
        SetMargin(&m);
    } CATCH {
        __ForgetResource(res);
        __ForgetResource(pat);
    } ENDTRY
}

void CPaneBorder::SetPattern(const Pattern* pat) { pattern = *pat; }
void CPaneBorder::GetPattern(Pattern* pat) { *pat = pattern; }

void CPaneBorder::SetBorderFlags(int32_t flags) {
    borderFlags = flags;
    // Compares the whole value, not single bits: 7 (three sides) drops the shadow, while 15 leaves
    // hasShadow as it was and does not turn it on.
    if (flags != kBorderFrame) hasShadow = false;
}

int32_t CPaneBorder::GetBorderFlags() { return borderFlags; }

// Point lists v before h, so the arguments swap places: SetPenSize(3, 1) stores Point{1, 3}.
void CPaneBorder::SetPenSize(int16_t h, int16_t v) { penSize = Point{v, h}; }

void CPaneBorder::GetPenSize(int16_t* h, int16_t* v) {
    *h = penSize.h;
    *v = penSize.v;
}

// Replaces any earlier shape by the full frame, the only one that keeps a shadow.
void CPaneBorder::SetShadow(int16_t hOffset, int16_t vOffset, int16_t hSize, int16_t vSize) {
    SetBorderFlags(kBorderFrame);
    hasShadow = true;
    shadowOffset = Point{vOffset, hOffset};
    shadowSize = Point{vSize, hSize};
}

void CPaneBorder::GetShadow(int16_t* hOffset, int16_t* vOffset, int16_t* hSize, int16_t* vSize) {
    *hOffset = shadowOffset.h;
    *vOffset = shadowOffset.v;
    *hSize = shadowSize.h;
    *vSize = shadowSize.v;
}

void CPaneBorder::SetInset() { inset = true; }

void CPaneBorder::SetRounding(int16_t h, int16_t v) {
    SetBorderFlags(kBorderRounded);
    rounding = Point{v, h};
}

void CPaneBorder::GetRounding(int16_t* h, int16_t* v) {
    *h = rounding.h;
    *v = rounding.v;
}

void CPaneBorder::SetMargin(const Rect* aMargin) { margin = *aMargin; }
void CPaneBorder::GetMargin(Rect* aMargin) { *aMargin = margin; }

// Margins are added to the edges as signed numbers, so a negative left or top margin moves
// outward, as does a positive right or bottom one. With left 10, right 90, margins -2 and 2 and a
// pen 1 wide, the result is 7 to 93; a shadow 2 wide makes it 95.
void CPaneBorder::CalcBorderRect(Rect* r) {
    auto add = [](int16_t& edge, int v) { edge = static_cast<int16_t>(edge + v); };
    add(r->left, margin.left);
    add(r->top, margin.top);
    add(r->right, margin.right);
    add(r->bottom, margin.bottom);
    if (borderFlags == kBorderFrame || borderFlags == kBorderRounded || borderFlags == kBorderOval) {
        add(r->left, -penSize.h);
        add(r->right, penSize.h);
        add(r->top, -penSize.v);
        add(r->bottom, penSize.v);
        if (hasShadow) {
            add(r->right, shadowSize.h);
            add(r->bottom, shadowSize.v);
        }
        return;
    }
    // Single sides widen only the edges that carry a line; the others stay at the margin.
    if (borderFlags & kBorderLeft) add(r->left, -penSize.h);
    if (borderFlags & kBorderTop) add(r->top, -penSize.v);
    if (borderFlags & kBorderRight) add(r->right, penSize.h);
    if (borderFlags & kBorderBottom) add(r->bottom, penSize.v);
}

namespace {

void Line(int h1, int v1, int h2, int v2) {
    MoveTo(static_cast<int16_t>(h1), static_cast<int16_t>(v1));
    LineTo(static_cast<int16_t>(h2), static_cast<int16_t>(v2));
}

// The base colour with its value scaled, through HSV; a light shade that wraps past
// 16 bits takes 65500.
RGBColor Shade(const RGBColor& base, double factor) {
    HSVColor hsv;
    RGB2HSV(&base, &hsv);
    const uint16_t was = hsv.value;
    // The step through int32_t makes the wrap well defined: 60000 * 1.3 is 78000, which becomes
    // 12464 in 16 bits. That is below 60000, so the next line takes it for an overflow.
    uint16_t v = static_cast<uint16_t>(static_cast<int32_t>(was * factor));
    if (factor > 1.0 && v < was) v = 65500;
    hsv.value = v;
    RGBColor out;
    HSV2RGB(&hsv, &out);
    return out;
}

}  // namespace

// Works on a copy of the rectangle and draws in the current port, whose colours it reads first and
// puts back at the end.
void CPaneBorder::DrawBorder(const Rect* paneFrame) {
    Rect r = *paneFrame;
    CalcBorderRect(&r);
    PenPat(&pattern);
    PenSize(penSize.h, penSize.v);
    RGBColor back, fore, base;
    GetBackColor(&back);
    GetForeColor(&fore);
    GetBackColor(&base);
    const Boolean printingNow = pane != nullptr && pane->printing;
    if (borderFlags == kBorderFrame && hasShadow) {
        // Takes the shadow off again to get the frame itself. If the outer right edge is 95 and
        // the shadow 2 wide, the frame ends at 93 and the shadow's pen, hanging right of its
        // position, fills columns 93 and 94.
        r.right = static_cast<int16_t>(r.right - shadowSize.h);
        r.bottom = static_cast<int16_t>(r.bottom - shadowSize.v);
        MacFrameRect(&r);
        PenSize(shadowSize.h, shadowSize.v);
        Line(r.left + shadowOffset.h, r.bottom, r.right, r.bottom);
        Line(r.right, r.top + shadowOffset.v, r.right, r.bottom);
    } else if (borderFlags == kBorderFrame) {
        const Boolean white = base.red > 65000 && base.green > 65000 && base.blue > 65000;
        // The sunken look is made of shades of the background, so on paper or near-white a plain
        // frame is drawn instead.
        if (!inset || printingNow || white) {
            MacFrameRect(&r);
        } else {
            const RGBColor light = Shade(base, 1.3);
            const RGBColor dark = Shade(base, 0.7);
            const RGBColor black{0, 0, 0};
            // The sunken look uses one-pixel lines whatever penSize says.
            PenSize(1, 1);
            RGBForeColor(&black);
            MoveTo(static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.bottom - 3));
            LineTo(static_cast<int16_t>(r.left + 1), static_cast<int16_t>(r.top + 1));
            LineTo(static_cast<int16_t>(r.right - 2), static_cast<int16_t>(r.top + 1));
            RGBForeColor(&dark);
            MoveTo(r.left, static_cast<int16_t>(r.bottom - 2));
            LineTo(r.left, r.top);
            LineTo(static_cast<int16_t>(r.right - 2), r.top);
            // Drawn last along the bottom and right; the dark line stops one pixel short, so both
            // shared corners are light.
            RGBForeColor(&light);
            MoveTo(r.left, static_cast<int16_t>(r.bottom - 1));
            LineTo(static_cast<int16_t>(r.right - 1), static_cast<int16_t>(r.bottom - 1));
            LineTo(static_cast<int16_t>(r.right - 1), r.top);
        }
    } else if (borderFlags & kBorderRounded) {
        FrameRoundRect(&r, rounding.h, rounding.v);
    } else if (borderFlags & kBorderOval) {
        FrameOval(&r);
    } else {
        // The pen hangs below and to the right of its position, so the far lines move in by its
        // size to stay inside the rectangle.
        r.bottom = static_cast<int16_t>(r.bottom - penSize.v);
        r.right = static_cast<int16_t>(r.right - penSize.h);
        if (borderFlags & kBorderTop) Line(r.left, r.top, r.right, r.top);
        if (borderFlags & kBorderLeft) Line(r.left, r.top, r.left, r.bottom);
        if (borderFlags & kBorderRight) Line(r.right, r.top, r.right, r.bottom);
        if (borderFlags & kBorderBottom) Line(r.left, r.bottom, r.right, r.bottom);
    }
    PenNormal();
    if (printingNow) BackColor(whiteColor);
    else RGBBackColor(&back);
    RGBForeColor(&fore);
}
