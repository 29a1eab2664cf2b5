// draw/CDrawPict.cpp
#include "draw/CDrawPict.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "draw/CDrawList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "shell/Scaling.h"
#include "shell/dll/DLLs.h"
#include "shell/pictures/Metafiles.h"
#include "shell/pictures/PictureConversion.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/text/TextUtils.h"

// Draws a picture object whose image sits in data1 and whose name block, if it has one, sits in
// data2. OpenTextResources fills data1 on demand, first from a named 'PICT' resource and then,
// where the caller allows it, by conversion. namedPicture records which it was: nonzero together
// with a name means the resource owns data1, zero means the object does. Copying, renaming and
// closing consult that flag before they duplicate, free or drop the handle. GetBoundsRect serves
// both drawing and region building, and looks the resource up without converting.
DEFINE_CLASS_INFO(CDrawPict, CDrawObj)

namespace {

constexpr RGBColor kDrawPictBlack = {0, 0, 0};
constexpr RGBColor kDrawPictWhite = {0xFFFF, 0xFFFF, 0xFFFF};

Handle NameHandle(ConstStr255Param name) {
    Handle h = NewHandle(name[0] + 1);
    FailNIL(h);
    std::memcpy(*h, name, size_t(name[0]) + 1);
    return h;
}

// "@" and the name.
void AtName(ConstStr255Param name, Str255 out) {
    // The length stops at 255, so a 255-character name loses its last character to the "@"; "logo"
    // becomes "@logo" with length 5.
    out[0] = static_cast<unsigned char>(std::min(255, name[0] + 1));
    out[1] = '@';
    std::memcpy(out + 2, name + 1, size_t(out[0]) - 1);
}

// A converted picture of more than one byte, copied into a handle of the object's own.
Handle Converted(ConstStr255Param name) {
    PicHandle pict = nullptr;
    int32_t size = 0;
    // The bitmap converter goes first; the metafile one runs only when that gives no picture.
    if (ConvertBMPToPict(name, &pict, &size) != 0 || pict == nullptr) {
        pict = nullptr;
        if (ConvertWMFToPict(name, &pict, nullptr, false, &size, false) != 0) pict = nullptr;
    }
    if (pict == nullptr) return nullptr;
    Handle result = nullptr;
    if (GetHandleSize(reinterpret_cast<Handle>(pict)) > 1) {
        result = reinterpret_cast<Handle>(pict);
        // HandToHand replaces the handle in result with one to a duplicate, so the KillPicture
        // below frees only the converter's picture.
        if (HandToHand(&result) != noErr) result = nullptr;
    }
    KillPicture(pict);
    return result;
}

}  // namespace

void PictureName(Handle nameBlock, Str255 name) {
    name[0] = 0;
    // A null handle, an emptied one or one of no bytes leaves the empty string set above.
    const int32_t held = nameBlock != nullptr && *nameBlock != nullptr ? GetHandleSize(nameBlock) : 0;
    if (held < 1) return;
    const auto* from = reinterpret_cast<const unsigned char*>(*nameBlock);
    name[0] = static_cast<unsigned char>(std::min<int32_t>(from[0], held - 1));
    std::memcpy(name + 1, from + 1, name[0]);
}

void CDrawPict::IDrawPict(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawPict;
    variant = 0;
    namedPicture = 1;
}

CObject* CDrawPict::Copy() {
    CloseTextResources();
    CDrawPict* copy = static_cast<CDrawPict*>(CObject::Copy());
    // The copy starts with no handles. The name gets its own duplicate below, the picture only
    // when the object owns it; a by-name copy stays without data1 and finds the resource when next
    // opened.
    copy->data1 = copy->data2 = nullptr;
    copy->liveText = nullptr;
    TRY {
        if (data2 != nullptr) {
            copy->data2 = data2;
            FailOSErr(HandToHand(&copy->data2));
        }
        if (!ByName() && data1 != nullptr) {
            copy->data1 = data1;
            FailOSErr(HandToHand(&copy->data1));
        }
    } CATCH {
        copy->Dispose();
    } ENDTRY
    return copy;
}

int32_t CDrawPict::GetSize(Boolean selectedOnly) {
    if (selectedOnly && !selected) return 0;
    return kDrawRecordSize + (data2 != nullptr ? GetHandleSize(data2) : 0);
}

void CDrawPict::CloseTextResources() {
    if (ByName()) data1 = nullptr;   // the picture stays with its resource file
}

void CDrawPict::MakeResourceName(ConstStr255Param name) {
    Str255 current;
    PictureName(data2, current);
    // The comparison ignores case and diacritical marks, so "Logo" over "logo" keeps the loaded
    // picture and the old spelling.
    if (data2 != nullptr && EqualString(current, name, false, false)) return;
    __ForgetHandle(data2);
    // A resource's picture is only let go, while a converted one is freed. This has to be decided
    // before namedPicture is set below.
    if (namedPicture != 0)
        data1 = nullptr;
    else
        __ForgetHandle(data1);
    data2 = NameHandle(name);
    namedPicture = 1;
}

void CDrawPict::OpenTextResources(int16_t, int16_t, Boolean noConversion) {
    if (data1 != nullptr || data2 == nullptr) return;
    const int16_t savedFile = CurResFile();
    Str255 name;
    PictureName(data2, name);
    // Drops a three-letter extension: in "logo.bmp" the length is 8, name[5] is the dot, and the
    // length becomes 4.
    if (name[0] >= 4 && name[name[0] - 3] == '.') name[0] = static_cast<unsigned char>(name[0] - 4);
    // GetNamedResource searches from the current resource file, so the extension files are made
    // current for both lookups and the caller's file is put back afterwards, found or not.
    if (gExtensionFiles != 0) UseResFile(gExtensionFiles);
    Handle found = GetNamedResource('PICT', name);
    const bool atName = name[0] > 0 && name[1] == '@';
    Str255 withAt;
    AtName(name, withAt);
    if (found == nullptr && !atName) found = GetNamedResource('PICT', withAt);
    UseResFile(savedFile);
    if (found != nullptr) {
        data1 = found;
        namedPicture = 1;
        return;
    }
    // GetBoundsRect passes true and stops here; DrawObject passes false and goes on to convert.
    if (noConversion) return;
    Handle own = Converted(name);
    if (own == nullptr && !atName) own = Converted(withAt);
    if (own != nullptr) {
        data1 = own;
        // Zero makes ByName false although the name stays, so CloseTextResources keeps the
        // converted picture instead of losing its handle.
        namedPicture = 0;
    }
}

void CDrawPict::GetBoundsRect(Rect* r) {
    *r = bounds;
    OpenTextResources(0, 0, true);
    if (data1 != nullptr && GetHandleSize(data1) >= kPictHeaderSize) {
        if (ByName()) LoadResource(data1);
        if (variant != 0) {
            const Rect frame = (**Picture()).picFrame;
            const int16_t w = static_cast<int16_t>(frame.right - frame.left), h = static_cast<int16_t>(frame.bottom - frame.top);
            // Centres the picture's own size on the bounds: with bounds from 100 to 200 and a
            // picture 60 wide, (60 - 100) / 2 is -20, so left is 120 and right 180. A wider
            // picture spills over both sides equally.
            r->left = static_cast<int16_t>(bounds.left - (w - (bounds.right - bounds.left)) / 2);
            r->top = static_cast<int16_t>(bounds.top - (h - (bounds.bottom - bounds.top)) / 2);
            r->right = static_cast<int16_t>(r->left + w);
            r->bottom = static_cast<int16_t>(r->top + h);
        }
    }
    if (InScaledList()) ScaleWRect(r);
}

void CDrawPict::DrawRgn(RgnHandle rgn) {
    Rect r;
    GetBoundsRect(&r);
    // Between OpenRgn and CloseRgn the frame is recorded rather than drawn, and becomes the
    // region's outline.
    OpenRgn();
    FrameRect(&r);
    CloseRgn(rgn);
}

void CDrawPict::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    SetObjectBackground();
    Rect r;
    GetBoundsRect(&r);
    OffsetRect(&r, dh, dv);
    Rect common;
    if (area != nullptr && !SectRect(&r, area, &common)) return;
    OpenTextResources(0, 0, false);
    if (data1 != nullptr && GetHandleSize(data1) >= kPictHeaderSize) {
        if (ByName()) LoadResource(data1);
        // Drawing can move memory, so the handle stays locked while the picture plays.
        HLock(data1);
        DrawPicture(Picture(), &r);
        HUnlock(data1);
    }
    RGBForeColor(&kDrawPictBlack);
    DrawObjectHandle(area, dh, dv, showSelection);
    PenNormal();
    RGBForeColor(&kDrawPictBlack);
    RGBBackColor(&kDrawPictWhite);
}

void CDrawPict::ResizeObject(LongPt*, LongPt* current, LongPt*) {
    Point c = {static_cast<int16_t>(current->v), static_cast<int16_t>(current->h)};
    if (InScaledList()) InverseScaleWPoint(&c);
    const Point anchor = {clickBounds.top, clickBounds.left};
    if (KeyIsDown(kVKShift) && data1 != nullptr && GetHandleSize(data1) >= kPictHeaderSize) {
        const Rect frame = (**Picture()).picFrame;
        const int fw = frame.right - frame.left, fh = frame.bottom - frame.top;
        if (fw > 0 && fh > 0) {
            const double ratio = double(fw) / double(fh);
            const int dv = c.v - anchor.v, dh = c.h - anchor.h;
            // The larger movement leads and the other follows the picture's proportions. For a 200
            // by 100 frame, ratio 2, a drag of 80 across and 30 down gives 80 / 2 = 40 down; 20
            // across and 50 down gives 50 * 2 = 100 across.
            if (std::abs(dh) > std::abs(dv))
                c.v = static_cast<int16_t>(std::trunc(dh / ratio + anchor.v));
            else
                c.h = static_cast<int16_t>(std::trunc(dv * ratio + anchor.h));
        }
    }
    bounds = SpanRect(anchor, c);
    // The adjusted point goes back to the caller in the list's scaled coordinates, though the
    // bounds were set in unscaled ones.
    if (InScaledList()) ScaleWPoint(&c);
    current->v = c.v;
    current->h = c.h;
}
