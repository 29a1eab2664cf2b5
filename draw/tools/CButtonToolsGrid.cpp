// draw/tools/CButtonToolsGrid.cpp
#include "draw/tools/CButtonToolsGrid.h"

#include "draw/DrawTools.h"
#include "draw/tools/CToolsDir.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CView.h"
#include "shell/host/FrameWindow.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/sound/Sound.h"

// Rows of buttons that stand in for menu commands. A click is turned into an item, the item into a
// command through the subclass's ButtonRow, and the command is checked against its menu item
// before it is sent on. The pressed look depends on the inherited selection field, which
// HiliteItem and DrawItem share, so outside a click it rests at 0.
DEFINE_CLASS_INFO(CButtonToolsGrid, CIconPictGrid)
DEFINE_CLASS_INFO(CFileToolsGrid, CButtonToolsGrid)
DEFINE_CLASS_INFO(CEditToolsGrid, CButtonToolsGrid)
DEFINE_CLASS_INFO(CRunToolsGrid, CButtonToolsGrid)

namespace {
constexpr uint32_t kPressTicks = 4;
constexpr int16_t kOneBitBase = 200, kPressedBase = 100;
}  // namespace

// Items count from 1 and the array from 0: item 3 of kFileRow reads commands[2], which is 5. Items
// 0 and 5 give 0, which IsToolAvailable takes as no command.
int32_t RowCommand(const ButtonRow& row, int16_t item) {
    return item >= 1 && item <= 4 ? row.commands[item - 1] : 0;
}

void CButtonToolsGrid::IButtonToolsGrid(int16_t resID, int16_t aTipListID, CView* anEnclosure,
                                        CBureaucrat* aSupervisor) {
    IIconPictGrid(resID, anEnclosure, aSupervisor);
    tipListID = aTipListID;
    oneBit = !TheDrawHost().ColorScreen();
    selection = 0;   // no button pressed
    SetGridOn(false);
}

int32_t CButtonToolsGrid::GetCommandFromItem(int16_t) { return 0; }

Boolean CButtonToolsGrid::IsToolAvailable(int16_t item) {
    const int32_t command = GetCommandFromItem(item);
    if (command == 0 || gBartender == nullptr) return false;
    int16_t menuID = 0, menuItem = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &menuItem);
    // enableFlags has 32 bits and bit 0 belongs to the menu as a whole, so just items 1 to 31 have
    // a bit of their own; item 3 tests the mask 8.
    if (menu == nullptr || menuItem < 1 || menuItem > 31) return false;
    return ((*menu)->enableFlags & (1u << menuItem)) != 0;
}

void CButtonToolsGrid::DoClick(Point hitPt, int16_t, int32_t) {
    CancelToolTip();
    const int16_t item = FindItem(hitPt);
    if (item == 0) return;
    // Must come before IsToolAvailable, which reads the enable flags as the menus last left them.
    if (gBartender != nullptr) gBartender->UpdateAllMenus();
    if (!IsToolAvailable(item)) {
        SysBeep(1);
        return;
    }
    if (item == selection && gClicks == 2) {
        DoDoubleClick();
        return;
    }
    // The button is released before the command goes out, so it does not stay pressed while the
    // command runs.
    ChangeSelection(item);
    uint32_t finalTicks = 0;
    Delay(kPressTicks, &finalTicks);
    ChangeSelection(0);
    const int32_t command = GetCommandFromItem(item);
    if (gToolsDir != nullptr) gToolsDir->DoCommand(command);
    else if (supervisor != nullptr) supervisor->DoCommand(command);
}

void CButtonToolsGrid::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (gCpChore != nullptr && OurWindowOnTop()) {
        LongPt frame;
        WindToFrame(where, &frame);
        const int16_t item = FindItem(Point{static_cast<int16_t>(frame.v), static_cast<int16_t>(frame.h)});
        if (item != 0) AskForToolTip(tipListID, item, 0, nullptr);
    }
    CIconPictGrid::AdjustCursor(where, mouseRgn);
}

void CButtonToolsGrid::HiliteItem(int16_t item, int16_t state) {
    if (item == 0) return;
    Rect box;
    FindItemBox(item, &box);
    if (state == kHiliteFlash) {
        InvertOrFlashBox(&box, state);
    } else {
        const int16_t saved = selection;
        // The field is swapped directly and put back, so drawing one face leaves the real
        // selection as it was.
        selection = state == kHiliteOn ? item : 0;   // DrawItem draws the pressed face for the selection
        DrawItem(item, &box);
        selection = saved;
        // DrawItem has no pressed picture in one-bit mode, so inversion marks the press.
        if (state == kHiliteOn && oneBit) InvertRect(&box);
    }
    if (TheDrawHost().ColorScreen()) RGBBackColor(&gToolBarColor);
}

void CButtonToolsGrid::DrawItem(int16_t item, Rect* box) {
    const bool color = TheDrawHost().ColorScreen();
    if (color) BackColor(whiteColor);
    if (oneBit) EraseRect(box);
    // The base is shifted just for the inherited call; without the restore the shifts would add up
    // from draw to draw. A base of 122 becomes 322 on a one-bit screen, or 222 for a pressed
    // button otherwise.
    const int16_t base = commandBase;
    if (oneBit) commandBase = static_cast<int16_t>(base + kOneBitBase);
    else if (item == selection) commandBase = static_cast<int16_t>(base + kPressedBase);
    CIconPictGrid::DrawItem(item, box);
    commandBase = base;
    if (color) RGBBackColor(&gToolBarColor);
}

void CFileToolsGrid::IFileToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor) {
    IButtonToolsGrid(kFileRow.gridID, kFileRow.tipListID, anEnclosure, aSupervisor);
}

void CEditToolsGrid::IEditToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor) {
    IButtonToolsGrid(kEditRow.gridID, kEditRow.tipListID, anEnclosure, aSupervisor);
}

void CRunToolsGrid::IRunToolsGrid(CView* anEnclosure, CBureaucrat* aSupervisor) {
    IButtonToolsGrid(kRunRow.gridID, kRunRow.tipListID, anEnclosure, aSupervisor);
}
