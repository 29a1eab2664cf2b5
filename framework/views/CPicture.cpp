/*
 * Shows a QuickDraw picture in a scrollable pane, either at its natural size or stretched into the
 * frame. The template initialiser and UsePICT pass a picture to SetMacPicture, which notes whether
 * it is a resource and whether Dispose has to let go of it, then takes the bounds from the
 * picture's own frame. The scaled flag selects the rectangle that Draw fills: the frame when set,
 * the bounds when not. While it is set, ResizeFrame makes the bounds follow the frame.
 */
#include "framework/views/CPicture.h"

#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/LongCoords.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CPicture, CPanorama)

void CPicture::IPicture(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    picture = nullptr;
    scaled = isResource = releaseOnDispose = false;
    IPanorama(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, true, false);
    redrawAllOnResize = scaled;
}

void CPicture::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    picture = nullptr;
    isResource = releaseOnDispose = false;
    CPanorama::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    scaled = t.Word(kTemplPictureScaled) != 0;
    // A stretched picture changes everywhere when the frame does, so redrawing just the uncovered
    // strip would not be enough.
    redrawAllOnResize = scaled;
    const int16_t id = t.Word(kTemplPictureID);
    if (id != 0)
        UsePICT(id);
    else
        SetMacPicture(nullptr);
}

void CPicture::Dispose() {
    if (picture != nullptr && releaseOnDispose) {
        // A resource belongs to its resource file, so it is made purgeable rather than freed; a
        // picture built in memory is killed.
        if (isResource)
            HPurge(reinterpret_cast<Handle>(picture));
        else
            KillPicture(picture);
    }
    picture = nullptr;
    CPanorama::Dispose();
}

LongRect CPicture::PictureBounds() {
    LongRect r{0, 0, 0, 0};
    if (picture == nullptr) return r;
    Rect frameRect;
    QDGetPictureBounds(picture, &frameRect);
    // A picture frame with left 30, top 20, right 230 and bottom 120 gives right 200 and bottom
    // 100.
    r.bottom = frameRect.bottom - frameRect.top;
    r.right = frameRect.right - frameRect.left;
    return r;
}

void CPicture::SetMacPicture(PicHandle aPicture) {
    picture = aPicture;
    if (picture == nullptr) {
        releaseOnDispose = false;
    } else {
        releaseOnDispose = true;
        Handle h = reinterpret_cast<Handle>(picture);
        int16_t id;
        ResType type;
        Str255 name;
        // Called for its error alone: GetResInfo fails on a handle that is not a resource.
        GetResInfo(h, &id, &type, name);
        isResource = ResError() == noErr;
        if (!isResource)
            HNoPurge(h);
        else if (GetResAttrs(h) & resPurgeable)
            releaseOnDispose = false;   // the Resource Manager may purge it: not ours to release
    }
    const LongRect r = PictureBounds();
    SetBounds(&r);
}

void CPicture::UsePICT(int16_t pictID) {
    const Boolean was = SetAllocation(true);
    PicHandle pict = GetPicture(pictID);
    // Put back before FailNILRes, which may leave the method.
    SetAllocation(was);
    FailNILRes(pict);
    SetMacPicture(pict);
}

PicHandle CPicture::GetMacPicture() { return picture; }
Boolean CPicture::GetScaled() { return scaled; }

void CPicture::SetScaled(Boolean isScaled) {
    scaled = isScaled;
    if (!scaled) {
        const LongRect r = PictureBounds();
        SetBounds(&r);
        const LongPt at = position;
        SetPosition(&at);
    } else {
        // LongPt takes the vertical coordinate first.
        const LongPt at{frame.top, frame.left};
        SetPosition(&at);
        SetBounds(&frame);
    }
    redrawAllOnResize = scaled;
}

void CPicture::FrameToBounds() {
    // The copy goes from the frame to the bounds, despite the name.
    bounds = frame;
    width = static_cast<int16_t>(frame.right - frame.left);
    height = static_cast<int16_t>(frame.bottom - frame.top);
}

void CPicture::ResizeFrame(const Rect* delta) {
    CPanorama::ResizeFrame(delta);
    if (scaled) SetBounds(&frame);
}

void CPicture::Draw(Rect* area) {
    (void)area;
    if (picture == nullptr) {
        Rect r;
        LongToQDRect(&aperture, &r);
        TheShellForViews().EraseRectKorvan(&r);
        return;
    }
    Handle h = reinterpret_cast<Handle>(picture);
    SignedByte state = 0;
    if (isResource) {
        const Boolean was = SetAllocation(true);
        // The resource may have been purged since the last drawing; it is loaded again and kept
        // unpurgeable while DrawPicture reads it, then its former state returns.
        LoadResource(h);
        SetAllocation(was);
        FailResError();
        state = HGetState(h);
        HNoPurge(h);
    }
    Rect r;
    LongToQDRect(scaled ? &frame : &bounds, &r);
    DrawPicture(picture, &r);
    if (isResource) HSetState(h, state);
}
