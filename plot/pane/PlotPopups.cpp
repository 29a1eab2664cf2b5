// plot/pane/PlotPopups.cpp
#include "plot/pane/PlotPopups.h"

#include <algorithm>
#include <cstring>

#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/menus/ScreenPort.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Shows a popup menu at a global point and turns the chosen item into a command number.
// PopupFromMenu copies items out of one of the program's menus, and ChoosePopup then asks either
// the replacement chooser held here or MenuManagerChoice, which builds a temporary menu and takes
// it down again. A command other than 0 goes to the popup's supervisor and then back to the
// caller. Popups with pictures are drawn by a menu definition of their own, which finds the popup
// through a file-level pointer.
std::function<int32_t(const PlotPopup&)> sChooser;
constexpr int16_t kPopupMenuID = 250;   // a menu id of its own while it is shown
constexpr int16_t kPictureMenuDef = 250;   // the definition of menus with item pictures

// --- Menus whose items show a picture before their text ------------------------------------
constexpr int16_t kItemHeight = 16, kMarkColumn = 14, kPictureGap = 6, kRightMargin = 12;
// The menu definition is called with the menu handle but not the popup, so it reads items and
// pictures from here. The pointer does not own the popup, and while it is null PictureMenuDef
// ignores every message.
const PlotPopup* sPictured = nullptr;   // the popup shown, while it is

// Items count from 1: in a menu whose top is 100, item 3 runs from 100 + 2 * 16 = 132 to 148.
Rect ItemBox(const Rect& menuRect, int16_t item) {
    const int16_t top = static_cast<int16_t>(menuRect.top + (item - 1) * kItemHeight);
    return Rect{top, menuRect.left, static_cast<int16_t>(top + kItemHeight), menuRect.right};
}

bool PictureItemEnabled(MenuHandle menu, int16_t item) {
    const int32_t flags = (**menu).enableFlags;
    // The flags have 32 bits, bit 0 for the menu as a whole and bits 1 to 31 for the items, so an
    // item past 31 has no bit and counts as enabled.
    return item > 31 || ((flags >> item) & 1) != 0;
}

void DrawPictureItem(MenuHandle menu, const Rect& menuRect, int16_t item, bool hilite) {
    const PlotPopup& popup = *sPictured;
    if (item < 1 || item > static_cast<int16_t>(popup.items.size())) return;
    const PlotPopupItem& it = popup.items[size_t(item - 1)];
    const Rect r = ItemBox(menuRect, item);
    // Erasing the whole row also removes an earlier highlight, so drawing the item again with
    // hilite false is enough to unselect it.
    EraseRect(&r);
    ForeColor(blackColor);
    if (it.checked) {
        MoveTo(static_cast<int16_t>(r.left + 3), static_cast<int16_t>(r.top + 8));
        LineTo(static_cast<int16_t>(r.left + 5), static_cast<int16_t>(r.top + 11));
        LineTo(static_cast<int16_t>(r.left + 10), static_cast<int16_t>(r.top + 3));
    }
    // The box is 15 high in a row of 16, which keeps one line of pixels free between the pictures
    // of neighbouring items.
    const Rect box{r.top, static_cast<int16_t>(r.left + kMarkColumn), static_cast<int16_t>(r.top + 15),
                   static_cast<int16_t>(r.left + kMarkColumn + popup.pictureWidth)};
    {
        // The picture draws in its own state; the menu's comes back after it.
        PenState pen;
        GetPenState(&pen);
        // The pen state does not include the font or its size, so these two are saved by hand;
        // face and mode are simply set to fixed values afterwards.
        const int16_t font = qd.thePort->txFont, size = qd.thePort->txSize;
        popup.picture(item, box);
        SetPenState(&pen);
        TextFont(font);
        TextSize(size);
        TextFace(normal);
        TextMode(srcOr);
    }
    static constexpr RGBColor kDimmed{0x8888, 0x8888, 0x8888};
    // The grey is set after the mark and the picture are drawn, so only the text of a disabled
    // item is dimmed.
    if (!PictureItemEnabled(menu, item)) RGBForeColor(&kDimmed);
    Str255 text;
    // The length of a Pascal string is a single byte, so longer text is cut at 255 characters.
    text[0] = static_cast<unsigned char>(std::min<size_t>(it.text.size(), 255));
    std::memcpy(text + 1, it.text.data(), text[0]);
    MoveTo(static_cast<int16_t>(box.right + kPictureGap), static_cast<int16_t>(r.top + 12));
    DrawString(text);
    ForeColor(blackColor);
    if (hilite) InvertRect(&r);
}

void PictureMenuDef(int16_t message, MenuHandle menu, Rect* menuRect, Point hitPt, int16_t* whichItem) {
    if (sPictured == nullptr || menu == nullptr || *menu == nullptr) return;
    const auto count = static_cast<int16_t>(sPictured->items.size());
    menus::InScreenPort in;
    switch (message) {
    // The width adds the columns up: a picture 30 wide and a widest text of 80 give 14 + 30 + 6 +
    // 80 + 12 = 142. Three items are 48 high.
    case mSizeMsg: {
        int16_t widest = 0;
        for (const PlotPopupItem& it : sPictured->items) {
            Str255 text;
            text[0] = static_cast<unsigned char>(std::min<size_t>(it.text.size(), 255));
            std::memcpy(text + 1, it.text.data(), text[0]);
            widest = std::max(widest, StringWidth(text));
        }
        (**menu).menuWidth = static_cast<int16_t>(kMarkColumn + sPictured->pictureWidth + kPictureGap + widest + kRightMargin);
        (**menu).menuHeight = static_cast<int16_t>(count * kItemHeight);
        break;
    }
    // The menu is moved up so that the current item lies at the requested place: item 3 at 200
    // puts the top at 200 - 2 * 16 = 168. Item 0 is treated as item 1. The width and height must
    // already have been set by the size message.
    case mPopUpMsg:
        // The place comes crossed: the top in h, the left in v.
        menuRect->top = static_cast<int16_t>(hitPt.h - (std::max<int16_t>(*whichItem, 1) - 1) * kItemHeight);
        menuRect->left = hitPt.v;
        menuRect->bottom = static_cast<int16_t>(menuRect->top + (**menu).menuHeight);
        menuRect->right = static_cast<int16_t>(menuRect->left + (**menu).menuWidth);
        break;
    case mDrawMsg:
        EraseRect(menuRect);
        for (int16_t i = 1; i <= count; ++i) DrawPictureItem(menu, *menuRect, i, false);
        break;
    case mChooseMsg: {
        int16_t hit = 0;
        if (PtInRect(hitPt, menuRect)) {
            // With the top at 100, a mouse at 133 gives 33 / 16 + 1 = 3. A disabled item leaves
            // hit at 0, just like a point outside the menu.
            const auto index = static_cast<int16_t>((hitPt.v - menuRect->top) / kItemHeight + 1);
            if (index >= 1 && index <= count && PictureItemEnabled(menu, index)) hit = index;
        }
        // Nothing is redrawn while the mouse stays on the same item, which avoids flicker.
        if (hit == *whichItem) break;
        // The old item is redrawn plain before the new one is inverted; its number comes from the
        // caller, hence the range check.
        if (*whichItem >= 1 && *whichItem <= count) DrawPictureItem(menu, *menuRect, *whichItem, false);
        if (hit != 0) DrawPictureItem(menu, *menuRect, hit, true);
        *whichItem = hit;
        break;
    }
    default:
        break;
    }
}

int32_t MenuManagerChoice(const PlotPopup& popup) {
    Str255 title{0};
    MenuHandle menu = NewMenu(kPopupMenuID, title);
    if (menu == nullptr) return 0;
    for (size_t i = 0; i < popup.items.size(); ++i) {
        const PlotPopupItem& item = popup.items[i];
        Str255 text;
        text[0] = static_cast<unsigned char>(std::min<size_t>(item.text.size(), 255));
        std::memcpy(text + 1, item.text.data(), text[0]);
        const int16_t n = static_cast<int16_t>(i + 1);
        // InsertMenuItem reads characters such as ; ( and / as formatting, so a placeholder goes
        // in first and SetMenuItemText then sets the real text literally.
        InsertMenuItem(menu, reinterpret_cast<ConstStr255Param>("\x01x"), static_cast<int16_t>(i));
        SetMenuItemText(menu, n, text);
        if (!item.enabled) DisableItem(menu, n);
        CheckItem(menu, n, item.checked);
    }
    if (popup.picture) {
        SetMenuDefinition(kPictureMenuDef, PictureMenuDef);
        SetMenuDefID(menu, kPictureMenuDef);
        sPictured = &popup;
    }
    // PopUpMenuSelect needs the menu in the menu list; -1 puts it there without showing it in the
    // menu bar.
    InsertMenu(menu, -1);
    // The top is passed before the left. The result holds the menu id in its high word and the
    // item in its low word, and is 0 when nothing was chosen.
    const int32_t result = PopUpMenuSelect(menu, popup.where.v, popup.where.h, popup.current);
    sPictured = nullptr;
    // The menu has to leave the menu list before its memory is released.
    DeleteMenu(kPopupMenuID);
    DisposeMenu(menu);
    const int16_t item = static_cast<int16_t>(result & 0xFFFF);
    if (result == 0 || item < 1 || item > static_cast<int16_t>(popup.items.size())) return 0;
    return popup.items[static_cast<size_t>(item - 1)].command;
}

bool ItemEnabled(MenuHandle menu, int16_t item) {
    const int32_t flags = (**menu).enableFlags;
    return item > 31 || ((flags >> item) & 1) != 0;
}

}  // namespace

PlotPopup PopupFromMenu(int16_t menuID) {
    PlotPopup popup;
    popup.menuID = menuID;
    if (gBartender == nullptr) return popup;
    // The bartender reads the command numbers off the item texts; the menu stays out of
    // the bar and is let go of again.
    gBartender->AddMenu(menuID, false, 0);
    // The destructor lets the menu go when the function returns; by then the texts are copied into
    // the popup, which keeps no reference to the menu.
    struct Release {
        int16_t id;
        ~Release() { gBartender->RemoveMenu(id); }
    } release{menuID};
    MenuHandle menu = gBartender->FindMacMenu(menuID);
    FailNILRes(menu);
    const int16_t count = CountMItems(menu);
    for (int16_t item = 1; item <= count; ++item) {
        Str255 text;
        GetMenuItemText(menu, item, text);
        // The first byte of the text is its length. Marks are not taken over from the menu: every
        // item starts unchecked.
        popup.items.push_back({std::string(reinterpret_cast<const char*>(text + 1), text[0]),
                               gBartender->FindCmdNumber(menuID, item), ItemEnabled(menu, item), false});
    }
    return popup;
}

int32_t ChoosePopup(const PlotPopup& popup) {
    // A replacement chooser takes the place of the menu only; its command still goes to the
    // supervisor below.
    const int32_t command = sChooser ? sChooser(popup) : MenuManagerChoice(popup);
    if (command != 0 && popup.supervisor != nullptr) popup.supervisor->DoCommand(command);
    return command;
}

void SetPopupChooser(std::function<int32_t(const PlotPopup&)> chooser) { sChooser = std::move(chooser); }
