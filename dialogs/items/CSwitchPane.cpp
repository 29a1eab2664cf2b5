// dialogs/items/CSwitchPane.cpp
#include "dialogs/items/CSwitchPane.h"

#include "dialogs/items/ItemPictures.h"
#include "model/blocktypes/RunFlags.h"
#include "dialogs/items/ItemTips.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

// Holds an on/off byte and draws it as one of two pictures shared between switches. DoClick turns
// a hit into a side, or outside a run passes the middle band to the enclosure, and DoGoodClick
// flips the state only towards the clicked side. ISwitchPane comes first, since it loads the
// pictures and sets the state to off.
DEFINE_CLASS_INFO(CSwitchPane, CPane)

PicHandle gSwitchOff = nullptr;
PicHandle gSwitchOn = nullptr;

namespace {
constexpr int16_t kBand = 15;   // the live outer bands
}  // namespace

void CSwitchPane::ISwitchPane(CView* anEnclosure, CBureaucrat* aSupervisor, Point position) {
    IPane(anEnclosure, aSupervisor, kSwitchWidth, kSwitchHeight, position.h, position.v, sizFIXEDLEFT, sizFIXEDTOP);
    SetWantsClicks(true);
    isOn = 0;
    if (gSwitchOff == nullptr) {
        gSwitchOff = LoadItemPicture(kSwitchOffPict);
        gSwitchOn = LoadItemPicture(kSwitchOnPict);
    }
}

Boolean CSwitchPane::InMiddleBand(int16_t h) {
    // Both ends count as middle: unscaled, with the frame from 0 to 35, that is 15 to 20, so 14
    // and 21 are live.
    return h >= frame.left + ScaleWValue(kBand) && h <= frame.right - ScaleWValue(kBand);
}

void CSwitchPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!gSimulation && InMiddleBand(hitPt.h)) {
        if (enclosure == nullptr) return;
        // The enclosure expects the hit in its own coordinates, so the point is converted before
        // it is handed on.
        LongPt p{hitPt.v, hitPt.h};
        FrameToEncl(&p);
        enclosure->DoClick(Point{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)}, modifierKeys, when);
        return;
    }
    const int32_t w = frame.right - frame.left;
    // At a width of 35 the halves meet at 17.5: 17 goes left and 18 goes right.
    DoGoodClick(hitPt.h - frame.left > w * 0.5 ? kSwitchRight : kSwitchLeft);
}

void CSwitchPane::DoGoodClick(int16_t part) {
    const bool flips = (part == kSwitchLeft && isOn) || (part == kSwitchRight && !isOn);
    if (!flips) return;
    isOn = isOn ? 0 : 1;
    SysBeep(1);
    if (ReallyVisible()) {
        Prepare();
        Draw(nullptr);
    }
}

void CSwitchPane::SetValue(int16_t state) {
    // Only the low byte is kept, so 0x0100 reads as off.
    isOn = static_cast<uint8_t>(state & 0xFF);
    Refresh();
}

int16_t CSwitchPane::GetValue() { return isOn; }

void CSwitchPane::Draw(Rect*) {
    Rect r{};
    LongToQDRect(&frame, &r);
    EraseRect(&r);
    if (PicHandle pict = isOn ? gSwitchOn : gSwitchOff) DrawPicture(pict, &r);
}

void CSwitchPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (!InMiddleBand(where.h)) SetCursor(&qd.arrow);
    else if (enclosure != nullptr) enclosure->AdjustCursor(where, mouseRgn);
    AskForItemTip(kSwitchName);
}
