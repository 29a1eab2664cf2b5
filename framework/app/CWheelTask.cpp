// framework/app/CWheelTask.cpp
#include "framework/app/CWheelTask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "framework/app/CApplication.h"
#include "framework/app/CSwitchboard.h"
#include "framework/core/CBureaucrat.h"
#include "framework/views/PanWorlds.h"
#include "framework/views/CPanorama.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Turns the mouse's offset from the press point into a compass sector, a scroll step for each axis
// and a delay. BeginTracking saves the cursor and makes gPanWorld, which holds the pixels under
// the origin mark. KeepTracking uses it to lift the mark off the pane, scroll, and put the mark
// back. EndTracking restores pane and cursor and frees it. The state between calls lives in
// globals, so BeginTracking must come first and two pans cannot overlap.
DEFINE_CLASS_INFO(CWheelTask, CMouseTask)

CursHandle gPanSavedCursor = nullptr;
CPanWorld* gPanWorld = nullptr;
PicHandle gPanOriginPict = nullptr;

namespace {

// Tested on each axis separately, so the zone is a square: an offset of (9, 9) is inside, (10, 0)
// is outside.
constexpr int32_t kDeadZone = 10;       // pixels from the origin in each direction
constexpr int16_t kMarkOffset = 16;     // the mark sits this far right of and below the origin
constexpr double kSlowestPace = 20;     // ticks
constexpr double kPixelsPerTick = 12;   // each 12 pixels from the origin wait one tick less

// The sectors of the direction a, counter-clockwise from east, and which ways each
// scrolls. The diagonal sectors take their boundaries: exactly 22.5 degrees is north-east.
struct Sector {
    double low, high;
    bool lowIn, highIn;
    int16_t cursor;
    int16_t hWay, vWay;   // right and down positive
};
// West has no row because its range wraps from 1 to -1 and fits no single low-high pair;
// PanCursorOf and PanWays each treat it apart.
constexpr Sector kSectors[] = {
    {-0.125, 0.125, false, false, kPanEast, 1, 0},
    {0.125, 0.375, true, true, kPanNorthEast, 1, -1},
    {0.375, 0.625, false, false, kPanNorth, 0, -1},
    {0.625, 0.875, true, true, kPanNorthWest, -1, -1},
    {-0.875, -0.625, true, true, kPanSouthWest, -1, 1},
    {-0.625, -0.375, false, false, kPanSouth, 0, 1},
    {-0.375, -0.125, true, true, kPanSouthEast, 1, 1},
};

void SetPanCursor(int16_t cursor) {
    gPanning = cursor;
    TheShellForViews().ShowPanCursor(cursor);
}

// The pane's frame point of a window point.
LongPt FramePointOf(CPane* pane, const LongPt* windowPt) {
    LongPt framePt{};
    pane->WindToFrame(Point{static_cast<int16_t>(windowPt->v), static_cast<int16_t>(windowPt->h)}, &framePt);
    return framePt;
}

}  // namespace

int16_t PanCursorOf(double a) {
    for (const Sector& s : kSectors) {
        const bool aboveLow = s.lowIn ? a >= s.low : a > s.low;
        const bool belowHigh = s.highIn ? a <= s.high : a < s.high;
        if (aboveLow && belowHigh) return s.cursor;
    }
    return kPanWest;   // beyond 0.875 either way
}

// kPanOrigin matches no row, so both ways stay 0.
void PanWays(int16_t panCursor, int16_t* hWay, int16_t* vWay) {
    *hWay = *vWay = 0;
    if (panCursor == kPanWest) *hWay = -1;
    for (const Sector& s : kSectors)
        if (s.cursor == panCursor) {
            *hWay = s.hWay;
            *vWay = s.vWay;
        }
}

// At 120 pixels the wait is 20 - 10 = 10 ticks; from 240 pixels on it is 0. The sign is tested
// before the cast because a negative double has no defined conversion to an unsigned integer.
uint32_t PanPace(double distance) {
    const double wait = kSlowestPace - distance / kPixelsPerTick;
    return wait > 0 ? static_cast<uint32_t>(wait) : 0;
}

void CWheelTask::IWheelTask(CPane* aPane) {
    pane = aPane;
    IMouseTask(0);
}

void CWheelTask::BeginTracking(LongPt* startPt) {
    pane->Prepare();
    const LongPt framePt = FramePointOf(pane, startPt);
    gPanSavedCursor = TheShellForViews().GetClassCursor();
    gPanOriginPict = GetPicture(kPanOriginPict);
    gPanWorld = ThePanWorlds().NewOriginWorld(gPanOriginPict);
    gPanWorld->InitBackgroundGWorld(pane, framePt.h + kMarkOffset, framePt.v + kMarkOffset);
    gPanWorld->CopyPictGWorldToPane(pane, framePt.h + kMarkOffset, framePt.v + kMarkOffset);
    SetPanCursor(kPanOrigin);
}

void CWheelTask::KeepTracking(LongPt* currPt, LongPt*, LongPt* startPt) {
    CBureaucrat* gopher = gGopher;
    // The gopher only has to be a panorama for panning to go on; what scrolls is the pane, and its
    // own test makes the cast below valid.
    if (!member(gopher, CPanorama) || !member(pane, CPanorama)) return;
    CPanorama* panorama = static_cast<CPanorama*>(pane);
    const int32_t dh = currPt->h - startPt->h;
    const int32_t dv = currPt->v - startPt->v;
    const double distance = std::sqrt(static_cast<double>(dh) * dh + static_cast<double>(dv) * dv);
    if (std::abs(dh) < kDeadZone && std::abs(dv) < kDeadZone) {
        SetPanCursor(kPanOrigin);
        return;
    }
    // dv grows downward, so it is negated to make up positive, as the sector table expects.
    const double a = std::atan2(static_cast<double>(-dv), static_cast<double>(dh)) / std::numbers::pi;

    int16_t hSpan = 0, vSpan = 0;
    panorama->GetFrameSpan(&hSpan, &vSpan);
    int16_t hStep = 1, vStep = 1;
    panorama->GetSteps(&hStep, &vStep);
    // Each way's amount: one step, or less where the content ends; never backwards.
    const LongRect& b = panorama->bounds;
    const LongPt& at = panorama->position;
    // With a step of 16 and 10 pixels of content left to the right, the inner min gives 10.
    // Content narrower than the frame gives a negative rest, which the outer max turns into 0.
    const int32_t right = std::max<int32_t>(0, std::min<int32_t>(hStep, b.right - at.h - hSpan));
    const int32_t left = std::min<int32_t>(0, std::max<int32_t>(-hStep, b.left - at.h));
    const int32_t up = std::min<int32_t>(0, std::max<int32_t>(-vStep, b.top - at.v));
    const int32_t down = std::max<int32_t>(0, std::min<int32_t>(vStep, b.bottom - at.v - vSpan));

    const int16_t cursor = PanCursorOf(a);
    SetPanCursor(cursor);
    int16_t hWay = 0, vWay = 0;
    PanWays(cursor, &hWay, &vWay);
    const int16_t hAmount = static_cast<int16_t>(hWay > 0 ? right : hWay < 0 ? left : 0);
    const int16_t vAmount = static_cast<int16_t>(vWay > 0 ? down : vWay < 0 ? up : 0);
    // At the edge of the content the cursor still shows the direction, but there is no wait and
    // the mark is not redrawn.
    if (hAmount == 0 && vAmount == 0) return;

    Delay(PanPace(distance), nullptr);
    // The saved pixels belong to the unscrolled pane, so they go back before Scroll; afterwards
    // they would no longer match what surrounds them.
    if (gPanWorld != nullptr) gPanWorld->RestoreBackgroundGWorldToPane();
    panorama->Scroll(hAmount, vAmount, true);
    if (panorama->scrollPane != nullptr) panorama->scrollPane->Calibrate();
    // The origin now lies elsewhere in the scrolled frame.
    if (gPanWorld == nullptr) return;
    const LongPt framePt = FramePointOf(pane, startPt);
    gPanWorld->AddToToBackgroundGWorld(pane, framePt.h + kMarkOffset, framePt.v + kMarkOffset);
    gPanWorld->CopyPictGWorldToPane(pane, framePt.h + kMarkOffset, framePt.v + kMarkOffset);
}

void CWheelTask::EndTracking(LongPt* currPt, LongPt*, LongPt*) {
    gPanning = 0;
    if (gPanWorld != nullptr) gPanWorld->RestoreBackgroundGWorldToPane();
    __ForgetObject(gPanWorld);
    TheShellForViews().SetClassCursor(gPanSavedCursor);
    if (gDesktop != nullptr) {
        // The desktop finds the cursor by the global point.
        const LongPt framePt = FramePointOf(pane, currPt);
        // The conversion takes a rectangle, so the point travels as a one-pixel one and its top
        // left corner is read back.
        const LongRect at{framePt.v, framePt.h, framePt.v + 1, framePt.h + 1};
        Rect global{};
        pane->FrameToGlobalR(&at, &global);
        const bool haveSwitchboard = gApplication != nullptr && gApplication->switchboard != nullptr &&
                                     gApplication->switchboard->mouseRgn != nullptr;
        // The switchboard's own region is used when there is one, so that its event loop goes on
        // with the area found here. Only the temporary region is disposed of below.
        RgnHandle mouseRgn = haveSwitchboard ? gApplication->switchboard->mouseRgn : NewRgn();
        gDesktop->DispatchCursor(Point{global.top, global.left}, mouseRgn);
        if (!haveSwitchboard) DisposeRgn(mouseRgn);
    }
    if (gApplication != nullptr) gApplication->Notify(nullptr);
    pane->Refresh();
}
