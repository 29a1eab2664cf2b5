// plot/pane/PlotPopups.cpp
#include "plot/pane/PlotPopups.h"

#include <algorithm>
#include <cstring>

#include "framework/core/CBureaucrat.h"
#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "toolbox/menus/Menus.h"

namespace {

std::function<int32_t(const PlotPopup&)> sChooser;
constexpr int16_t kPopupMenuID = 250;   // a menu id of its own while it is shown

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
        InsertMenuItem(menu, reinterpret_cast<ConstStr255Param>("\x01x"), static_cast<int16_t>(i));
        SetMenuItemText(menu, n, text);
        if (!item.enabled) DisableItem(menu, n);
        CheckItem(menu, n, item.checked);
    }
    InsertMenu(menu, -1);
    const int32_t result = PopUpMenuSelect(menu, popup.where.v, popup.where.h, popup.current);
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
        popup.items.push_back({std::string(reinterpret_cast<const char*>(text + 1), text[0]),
                               gBartender->FindCmdNumber(menuID, item), ItemEnabled(menu, item), false});
    }
    return popup;
}

int32_t ChoosePopup(const PlotPopup& popup) {
    const int32_t command = sChooser ? sChooser(popup) : MenuManagerChoice(popup);
    if (command != 0 && popup.supervisor != nullptr) popup.supervisor->DoCommand(command);
    return command;
}

void SetPopupChooser(std::function<int32_t(const PlotPopup&)> chooser) { sChooser = std::move(chooser); }
