// framework/views/CSizeBox.cpp
#include "framework/views/CSizeBox.h"

#include "framework/core/ToolboxUtils.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CSizeBox, CPane)

void CSizeBox::ISizeBox(CView* anEnclosure, CBureaucrat* aSupervisor) {
    smallIcon = false;
    LongRect f{};
    anEnclosure->GetFrame(&f);
    // In an enclosure whose frame ends at right 200 and bottom 100, the box is placed at 184, 84.
    IPane(anEnclosure, aSupervisor, kSizeBoxSize, kSizeBoxSize, static_cast<int16_t>(f.right - kSizeBoxSize),
          static_cast<int16_t>(f.bottom - kSizeBoxSize), sizFIXEDRIGHT, sizFIXEDBOTTOM);
    wantsClicks = true;
}

void CSizeBox::Draw(Rect*) {
    Rect r{};
    FrameToQDR(&frame, &r);
    if (!IsActive()) {
        FrameRect(&r);
        InsetRect(&r, 1, 1);
        TheShellForViews().EraseRectKorvan(&r);
    } else if (!smallIcon) {
        PenNormal();
        // The Window Manager puts this icon in the window's own corner; r plays no part.
        DrawGrowIcon(reinterpret_cast<WindowPtr>(GetMacPort()));
    } else {
        DrawSICN(kSizeBoxSICN, kSizeBoxIcon, Point{r.top, r.left});
    }
}

void CSizeBox::ApertureInPreparedWindow(Rect* r) {
    FrameToWindR(&aperture, r);
    // InvalRect and ValidRect work in the current port, so the window has to be prepared before
    // the callers use the rectangle.
    if (CView* window = GetTCLWindow()) window->Prepare();
}

void CSizeBox::Activate() {
    if (active) return;
    active = true;
    if (!ReallyVisible()) return;
    Rect r{};
    ApertureInPreparedWindow(&r);
    InvalRect(&r);
}

void CSizeBox::Deactivate() {
    if (!active) return;
    active = false;
    if (!ReallyVisible()) return;
    Rect r{};
    ApertureInPreparedWindow(&r);
    // Drawn at once, with active already false so that Draw takes the empty square; ValidRect then
    // spares a second drawing at the next update.
    DrawAll(&r);
    ValidRect(&r);
}
