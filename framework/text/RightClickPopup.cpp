// framework/text/RightClickPopup.cpp
#include "framework/text/RightClickPopup.h"

#include "toolbox/events/Events.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr int16_t kPopupMenuID = 16;

}  // namespace

int16_t RightClickPopup(ConstStr255Param labels) {
    if (labels[0] == 0) return 0;
    MenuHandle menu = NewMenu(kPopupMenuID, reinterpret_cast<const unsigned char*>("\0"));
    if (menu == nullptr) return 0;
    AppendMenu(menu, labels);
    InsertMenu(menu, hierMenu);
    Point mouse;
    GetMouse(&mouse);
    LocalToGlobal(&mouse);
    const int32_t chosen = PopUpMenuSelect(menu, static_cast<int16_t>(mouse.v - 3), static_cast<int16_t>(mouse.h - 3), 0);
    DeleteMenu(kPopupMenuID);
    DisposeMenu(menu);
    return static_cast<int16_t>(chosen & 0xFFFF);
}
