// testsupport/MenuOnScreen.h
#pragma once
// For tests on the real display: where a command's menu title and item lie on the screen,
// and a command chosen as a person chooses it, with a click on the title and one on the item.
#include <SDL.h>

#include "framework/menus/CBartender.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "toolbox/menus/MenuData.h"
#include "toolbox/windows/Windows.h"

namespace testsupport {

constexpr int kMenuItemHeight = 16;

// The middle of the title of the menu that holds `command` and of the command's item, as
// (h, v); false when no menu of the bar holds it.
inline bool MenuCommandOnScreen(int32_t command, SDL_Point* title, SDL_Point* item) {
    if (gBartender == nullptr) return false;
    int16_t menuID = 0, index = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(command, &menuID, &menu, &index);
    if (menu == nullptr || index < 1) return false;
    for (const menus::BarMenu& b : menus::State().bar) {
        if (b.menu != menu) continue;
        *title = SDL_Point{(b.left + b.right) / 2, GetMBarHeight() / 2};
        *item = SDL_Point{b.left + 30, GetMBarHeight() + (index - 1) * kMenuItemHeight + kMenuItemHeight / 2};
        return true;
    }
    return false;
}

// Posts a click on the command's menu title, then one on its item; false when no menu of the
// bar holds it.
inline bool PushMenuCommand(host::SdlDisplay& frame, int32_t command) {
    gBartender->UpdateAllMenus();
    SDL_Point title{}, item{};
    if (!MenuCommandOnScreen(command, &title, &item)) return false;
    PushClick(frame, title.x, title.y);
    PushClick(frame, item.x, item.y);
    return true;
}

}  // namespace testsupport
