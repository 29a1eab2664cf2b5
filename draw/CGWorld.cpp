// draw/CGWorld.cpp
#include "draw/CGWorld.h"

#include <cmath>

#include "draw/CDrawObj.h"
#include "framework/core/Failure.h"
#include "framework/views/CPane.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Flies a picture over a pane with three off-screen worlds of one size: the picture, the pane's
// pixels saved beneath it, and a work image in which the two are put together. An initialiser
// works out frame, allocates the worlds and draws the picture once. Each later step turns a centre
// point into a pane rectangle through CentredAt, brings backWorld up to date and then copies the
// composed image out. centreH, centreV and destination carry the last position from step to step,
// so the background must be saved at a point before the picture is shown there.
DEFINE_CLASS_INFO(CGWorld, CPanWorld)

namespace {

constexpr RGBColor kGWorldBlack = {0, 0, 0};
constexpr RGBColor kGWorldWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr int16_t kOriginRoom = 100;

// Restores the graphics world current at its making.
class WorldGuard {
public:
    WorldGuard() { GetGWorld(&port_, &device_); }
    ~WorldGuard() { SetGWorld(port_, device_); }
    WorldGuard(const WorldGuard&) = delete;
    WorldGuard& operator=(const WorldGuard&) = delete;

private:
    CGrafPtr port_ = nullptr;
    GDHandle device_ = nullptr;
};

// Sets gCurrentScale for its life.
class ScaleFor {
public:
    explicit ScaleFor(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~ScaleFor() { gCurrentScale = saved_; }
    ScaleFor(const ScaleFor&) = delete;
    ScaleFor& operator=(const ScaleFor&) = delete;

private:
    int16_t saved_;
};

const BitMap* Bits(GWorldPtr world) { return GetPortBitMapForCopyBits(world); }

const BitMap* CurrentPortBits() {
    GrafPtr port;
    GetPort(&port);
    return GetPortBitMapForCopyBits(port);
}

// CopyBits tints what it copies with the port's foreground and background colours; with anything
// but black on white the pixels would change colour.
void BlackOnWhite() {
    RGBForeColor(&kGWorldBlack);
    RGBBackColor(&kGWorldWhite);
}

}  // namespace

// Adding a half before truncating rounds a positive length to the nearest pixel: 5 at 75 percent
// is 3.75, then 4.25, so 4.
int32_t CGWorld::ScaledMargin(int32_t m, int16_t scale) {
    return scale == 0 ? m : static_cast<int32_t>(std::trunc(m * scale * 0.01 + 0.5));
}

// The world pointers are null before MakeWorlds runs, so Dispose after a failure half-way frees
// just those that were made. The margin is not reset here, because each initialiser sets it before
// this call.
void CGWorld::ClearFields() {
    pictWorld = backWorld = compWorld = nullptr;
    frame = pictRect = destination = Rect{0, 0, 0, 0};
    drawObject = nullptr;
    centreH = centreV = 0;
    backgroundSaved = 0;
    pane = nullptr;
    updateRgn = NewRgn();
}

void CGWorld::MakeWorlds() {
    const int16_t depth = 32;   // the depth of every device of this program
    FailOSErr(NewGWorld(&pictWorld, depth, &frame, nullptr, nullptr, 0));
    FailOSErr(NewGWorld(&backWorld, depth, &frame, nullptr, nullptr, 0));
    FailOSErr(NewGWorld(&compWorld, depth, &frame, nullptr, nullptr, 0));
}

void CGWorld::IGWorld(CDrawObj* object, int16_t scale, int32_t m) {
    margin = m;
    ClearFields();
    drawObject = object;
    Rect r;
    {
        // The object is measured under the same gCurrentScale that CopyPictToGWorld draws it with,
        // so that the frame fits what is drawn.
        const ScaleFor s(scale);
        object->GetBoundsRect(&r);
    }
    const int32_t sm = ScaledMargin(margin, scale);
    // An object 60 wide and 40 high with a margin of 4 at scale 0 gives a frame 68 wide and 48
    // high, with its corner at 0, 0.
    frame = Rect{0, 0, static_cast<int16_t>(r.bottom - r.top + 2 * sm), static_cast<int16_t>(r.right - r.left + 2 * sm)};
    const WorldGuard keep;
    MakeWorlds();
    CopyPictToGWorld(object, scale);
}

void CGWorld::IGWorldOrigin(PicHandle picture) {
    margin = 0;
    ClearFields();
    const Rect pf = picture != nullptr && *picture != nullptr ? (**picture).picFrame : Rect{0, 0, 0, 0};
    frame = Rect{0, 0, static_cast<int16_t>(pf.bottom - pf.top + kOriginRoom),
                 static_cast<int16_t>(pf.right - pf.left + kOriginRoom)};
    const WorldGuard keep;
    MakeWorlds();
    CopyOriginToGWorld(picture);
}

void CGWorld::CopyPictToGWorld(CDrawObj* object, int16_t scale) {
    const WorldGuard keep;
    SetGWorld(pictWorld, nullptr);
    PixMapHandle pixels = GetGWorldPixMap(pictWorld);
    // LockPixels answers false when the pixel buffer has been purged; there is then nothing to
    // draw into.
    if (object == nullptr || !LockPixels(pixels)) return;
    Rect white = frame;
    // A negative inset grows the rectangle by a pixel on each side, so the white reaches the
    // frame's very edge. The white matters later: the transparent copy leaves it out.
    InsetRect(&white, -1, -1);
    RGBForeColor(&kGWorldWhite);
    RGBBackColor(&kGWorldWhite);
    PaintRect(&white);
    RGBForeColor(&kGWorldBlack);
    {
        const ScaleFor s(scale);
        Rect r;
        object->GetBoundsRect(&r);
        const auto m = static_cast<int16_t>(ScaledMargin(margin, scale));
        pictRect = r;
        // Moves the object's corner to the margin. With left 200, top 80 and a margin of 4 the
        // offsets are -196 and -76, and the object lands at 4, 4.
        OffsetRect(&pictRect, static_cast<int16_t>(m - r.left), static_cast<int16_t>(m - r.top));
        object->DrawObject(nullptr, static_cast<int16_t>(m - r.left), static_cast<int16_t>(m - r.top), false);
    }
    UnlockPixels(pixels);
}

void CGWorld::CopyOriginToGWorld(PicHandle picture) {
    const WorldGuard keep;
    SetGWorld(pictWorld, nullptr);
    PixMapHandle pixels = GetGWorldPixMap(pictWorld);
    if (!LockPixels(pixels)) return;
    Rect white = frame;
    InsetRect(&white, -1, -1);
    RGBForeColor(&kGWorldWhite);
    RGBBackColor(&kGWorldWhite);
    PaintRect(&white);
    RGBForeColor(&kGWorldBlack);
    if (picture == nullptr || *picture == nullptr) {
        UnlockPixels(pixels);
        return;
    }
    const Rect pf = (**picture).picFrame;
    pictRect = Rect{0, 0, static_cast<int16_t>(pf.bottom - pf.top), static_cast<int16_t>(pf.right - pf.left)};
    HLock(reinterpret_cast<Handle>(picture));
    DrawPicture(picture, &pf);
    HUnlock(reinterpret_cast<Handle>(picture));
    UnlockPixels(pixels);
}

// Right and bottom are built from the rounded left and top, so the result has exactly the frame's
// size and CopyBits does not stretch. A frame 69 wide centred on 100 runs from 66 to 135.
Rect CGWorld::CentredAt(int32_t h, int32_t v) const {
    const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    const auto left = static_cast<int16_t>(h - width / 2), top = static_cast<int16_t>(v - height / 2);
    return Rect{top, left, static_cast<int16_t>(top + height), static_cast<int16_t>(left + width)};
}

void CGWorld::InitBackgroundGWorld(CPane* p, int32_t h, int32_t v) {
    if (p == nullptr) return;
    backgroundSaved = 1;
    p->Prepare();
    centreH = h;
    centreV = v;
    const Rect dest = CentredAt(h, v);
    // Must be taken while the pane's port is current; the block below makes backWorld current
    // instead.
    const BitMap* paneBits = CurrentPortBits();
    {
        const WorldGuard keep;
        SetGWorld(backWorld, nullptr);
        PixMapHandle pixels = GetGWorldPixMap(backWorld);
        if (LockPixels(pixels)) {
            BlackOnWhite();
            CopyBits(paneBits, Bits(backWorld), &dest, &frame, srcCopy, nullptr);
            UnlockPixels(pixels);
        }
    }
    pane = p;
    destination = dest;
}

// Shifts the saved background against the move and fills the gap from the pane. For a move of 10
// to the right the saved pixels go 10 to the left, and updateRgn becomes the strip 10 wide at the
// right edge. The pane still shows the picture at its former place, so copying the whole rectangle
// would save the picture as background.
void CGWorld::AddToToBackgroundGWorld(CPane* p, int32_t h, int32_t v) {
    const int32_t dh = h - centreH, dv = v - centreV;
    centreH = h;
    centreV = v;
    if (p == nullptr) return;
    p->Prepare();
    const Rect dest = CentredAt(h, v);
    const BitMap* paneBits = CurrentPortBits();
    PixMapHandle pixels = GetGWorldPixMap(backWorld);
    if (LockPixels(pixels)) {
        const WorldGuard keep;
        SetGWorld(backWorld, nullptr);
        BlackOnWhite();
        // The overlap keeps what was saved; only the uncovered strip comes from the pane.
        ScrollRect(&frame, static_cast<int16_t>(-dh), static_cast<int16_t>(-dv), updateRgn);
        CopyBits(paneBits, Bits(backWorld), &dest, &frame, srcCopy, updateRgn);
        UnlockPixels(pixels);
    }
    pane = p;
    destination = dest;
}

void CGWorld::RestoreBackgroundGWorldToPane() {
    if (pane == nullptr || !backgroundSaved) return;
    pane->Prepare();
    BlackOnWhite();
    PixMapHandle pixels = GetGWorldPixMap(backWorld);
    if (!LockPixels(pixels)) return;
    CopyBits(Bits(backWorld), CurrentPortBits(), &frame, &destination, srcCopy, nullptr);
    UnlockPixels(pixels);
}

// Only the frame around the new centre is written. An object's former image disappears because the
// margin around it carries background, so a step should not be longer than the margin.
void CGWorld::CopyPictGWorldToPane(CPane* p, int32_t h, int32_t v) {
    if (p == nullptr) return;
    const Rect dest = CentredAt(h, v);
    p->Prepare();
    BlackOnWhite();
    const BitMap* paneBits = CurrentPortBits();
    PixMapHandle pict = GetGWorldPixMap(pictWorld), back = GetGWorldPixMap(backWorld),
                 comp = GetGWorldPixMap(compWorld);
    if (LockPixels(pict)) {
        if (LockPixels(back)) {
            if (LockPixels(comp)) {
                CopyBits(Bits(backWorld), Bits(compWorld), &frame, &frame, srcCopy, nullptr);
                // Transparent mode skips pixels of the background colour, here white, so the saved
                // pane shows through around the picture and through its white parts.
                CopyBits(Bits(pictWorld), Bits(compWorld), &pictRect, &pictRect, transparent, nullptr);
                CopyBits(Bits(compWorld), paneBits, &frame, &dest, srcCopy, nullptr);
                UnlockPixels(comp);
            }
            UnlockPixels(back);
        }
        UnlockPixels(pict);
    }
}

void CGWorld::Dispose() {
    for (GWorldPtr* w : {&pictWorld, &backWorld, &compWorld})
        if (*w != nullptr) {
            DisposeGWorld(*w);
            *w = nullptr;
        }
    if (updateRgn != nullptr) {
        DisposeRgn(updateRgn);
        updateRgn = nullptr;
    }
    CPanWorld::Dispose();
}

namespace {

class OffScreenPanWorlds : public PanWorlds {
public:
    // The caller owns the returned world and must dispose of it.
    CPanWorld* NewOriginWorld(PicHandle picture) override {
        CGWorld* world = new CGWorld;
        TRY {
            world->IGWorldOrigin(picture);
        } CATCH {
            __ForgetObject(world);   // a world that could not be made; the failure goes on
        } ENDTRY
        return world;
    }
} sPanWorlds;

}  // namespace

void InstallPanWorlds() { SetPanWorlds(sPanWorlds); }
