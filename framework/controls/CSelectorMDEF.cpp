// framework/controls/CSelectorMDEF.cpp
#include "framework/controls/CSelectorMDEF.h"

#include "framework/controls/CSelector.h"
#include "framework/windows/CDesktop.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Makes a selector pane serve as the content of a menu. ChooseItem turns the global mouse point
// into the selector's item and reports it both in whichItem and in the Menu Manager's low-memory
// record. The pop-up class inherits that tracking and replaces only the placement and the test for
// tearing off.
DEFINE_CLASS_INFO(CSelectorMDEF, CPaneMDEF)
DEFINE_CLASS_INFO(CPopSelectorMDEF, CSelectorMDEF)

namespace {
constexpr int16_t kFlash = 2;   // HiliteItem's flashing state
}

void CSelectorMDEF::ISelectorMDEF(int16_t aMDEFid, CSelector* aSelector, CTearOffMenu* aTearOffMenu) {
    IPaneMDEF(aMDEFid, aSelector, aTearOffMenu);
}

void CSelectorMDEF::ChooseItem(MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    // The menu ID goes in the high word and the item is added in the low one: menu 5, item 3 gives
    // 327683.
    const int32_t menuKey = static_cast<int32_t>((*menu)->menuID) << 16;
    // Bit 0 of enableFlags stands for the whole menu; the bits of single items are not consulted
    // here.
    const bool enabled = ((*menu)->enableFlags & 1) != 0;
    if (!MacPtInRect(hitPt, menuRect)) {
        LMSetMenuDisable(menuKey);
        *whichItem = 0;
        if (tearOffMenu != nullptr && enabled) TearOffMenu(menuRect, hitPt);
        return;
    }
    CSelector* selector = static_cast<CSelector*>(pane);
    // GlobalToLocal converts for the current port, so the port must be set up first.
    // RestoreQuickDraw ends this on the single path that reaches it.
    SetupQuickDraw(menuRect);
    Point local = hitPt;
    GlobalToLocal(&local);
    const int16_t item = selector->FindItem(local);
    // Recorded even when the menu is disabled, while whichItem is then 0.
    LMSetMenuDisable(menuKey + item);
    if (item == 0 || !enabled) {
        *whichItem = 0;
    } else {
        selector->HiliteItem(item, kFlash);
        *whichItem = item;
    }
    RestoreQuickDraw();
}

void CPopSelectorMDEF::IPopSelectorMDEF(int16_t aMDEFid, CSelector* aSelector, CTearOffMenu* aTearOffMenu) {
    ISelectorMDEF(aMDEFid, aSelector, aTearOffMenu);
}

void CPopSelectorMDEF::PlacePopup(MenuHandle, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    LongRect frame{};
    pane->GetFrame(&frame);
    LongToQDRect(&frame, menuRect);
    // As the palettes have always placed themselves: right by the point's vertical
    // coordinate and down by its horizontal one.
    MacOffsetRect(menuRect, hitPt.v, hitPt.h);
    *whichItem = 1;
}

Boolean CPopSelectorMDEF::PtInTearRgn(Point pt, const Rect* menuRect) {
    Rect bounds{};
    gDesktop->GetBounds(&bounds);
    if (pt.h > bounds.right || pt.v > bounds.bottom) return false;
    if (pt.v <= menuRect->top) return false;
    // With a left edge of 100 and a distance of 10, a point at 90 does not tear and one at 89
    // does.
    return pt.h < menuRect->left - kTearDistance || pt.h > menuRect->right + kTearDistance ||
           pt.v > menuRect->bottom + kTearDistance;
}
