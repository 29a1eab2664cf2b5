// framework/views/CPanMarkWorld.cpp
#include "framework/views/CPanMarkWorld.h"

#include "framework/views/CPane.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lets a picture be drawn over a pane and taken off again by keeping the pixels beneath it in an
// offscreen world. IGWorldOrigin sizes that world from the picture. The background must be saved
// before the mark is drawn, and the restore then copies it back to the remembered place.
DEFINE_CLASS_INFO(CPanMarkWorld, CPanWorld)

namespace {

constexpr int16_t kWorldDepth = 32;

// The pane's port pixels and the pane prepared for drawing.
const BitMap* PreparedBits(CPane* pane) {
    pane->Prepare();
    return GetPortBitMapForCopyBits(reinterpret_cast<CGrafPtr>(pane->GetMacPort()));
}

}  // namespace

void CPanMarkWorld::IGWorldOrigin(PicHandle aPicture) {
    picture = aPicture;
    world = nullptr;
    pane = nullptr;
    saved = false;
    markWidth = markHeight = 0;
    if (picture == nullptr || *picture == nullptr) return;
    const Rect frame = (**picture).picFrame;
    markWidth = static_cast<int16_t>(frame.right - frame.left);
    markHeight = static_cast<int16_t>(frame.bottom - frame.top);
    const Rect bounds{0, 0, markHeight, markWidth};
    if (markWidth <= 0 || markHeight <= 0 || NewGWorld(&world, kWorldDepth, &bounds, nullptr, nullptr, 0) != noErr)
        world = nullptr;
}

void CPanMarkWorld::Dispose() {
    if (world != nullptr) DisposeGWorld(world);
    world = nullptr;
    CPanWorld::Dispose();
}

LongRect CPanMarkWorld::MarkAt(int32_t h, int32_t v) const {
    // The halves are rounded down: a mark 15 wide centred on 100 gets left 100 - 7 = 93 and right
    // 108.
    const int32_t top = v - markHeight / 2, left = h - markWidth / 2;
    return LongRect{top, left, top + markHeight, left + markWidth};
}

void CPanMarkWorld::InitBackgroundGWorld(CPane* aPane, int32_t h, int32_t v) {
    pane = aPane;
    AddToToBackgroundGWorld(aPane, h, v);
}

void CPanMarkWorld::AddToToBackgroundGWorld(CPane* aPane, int32_t h, int32_t v) {
    pane = aPane;
    // Cleared first, so that if nothing can be saved here, a later restore does not paint the old
    // pixels at a new place.
    saved = false;
    if (world == nullptr || pane == nullptr) return;
    place = MarkAt(h, v);
    const BitMap* bits = PreparedBits(pane);
    Rect from{};
    pane->FrameToQDR(&place, &from);
    const Rect to{0, 0, markHeight, markWidth};
    CopyBits(bits, GetPortBitMapForCopyBits(world), &from, &to, srcCopy, nullptr);
    saved = true;
}

void CPanMarkWorld::RestoreBackgroundGWorldToPane() {
    if (!saved || world == nullptr || pane == nullptr) return;
    const BitMap* bits = PreparedBits(pane);
    Rect to{};
    pane->FrameToQDR(&place, &to);
    const Rect from{0, 0, markHeight, markWidth};
    CopyBits(GetPortBitMapForCopyBits(world), bits, &from, &to, srcCopy, nullptr);
    // Each save allows one restore; a second call does nothing and cannot put stale pixels over
    // newer content.
    saved = false;
}

void CPanMarkWorld::CopyPictGWorldToPane(CPane* aPane, int32_t h, int32_t v) {
    if (picture == nullptr || *picture == nullptr || aPane == nullptr) return;
    aPane->Prepare();
    const LongRect at = MarkAt(h, v);
    Rect r{};
    aPane->FrameToQDR(&at, &r);
    DrawPicture(picture, &r);
}
