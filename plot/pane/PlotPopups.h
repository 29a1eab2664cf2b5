// plot/pane/PlotPopups.h
#pragma once
// The popup menus of the plot window (log axes, grid, draw signal, and the signal key's
// menus): the items of one of the program's menus with their commands, marks and
// enabling, shown at a global point. The choice comes from the Menu Manager; tests
// answer it themselves.
#include <functional>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

class CBureaucrat;

struct PlotPopupItem {
    std::string text;
    int32_t command;
    bool enabled = true;
    bool checked = false;
};

struct PlotPopup {
    std::vector<PlotPopupItem> items;
    Point where{0, 0};     // global
    int16_t current = 0;   // the item shown under the mouse, 1-based (0 none)
    int16_t menuID = 0;    // the program's menu the items came from (0 none)
    // Hears the chosen command before the caller does, as a popup's supervisor.
    CBureaucrat* supervisor = nullptr;
    // When set, draws item n's picture (1-based) into a box `pictureWidth` wide and 15
    // high at the item's left; the menu shows it before the item's text.
    std::function<void(int16_t item, const Rect& box)> picture;
    int16_t pictureWidth = 0;
};

// The items of the program's menu `menuID`, with the commands their texts name and the
// menu's enabling. Without a menu bar (headless) there are none; a menu missing from
// the program's resources fails.
PlotPopup PopupFromMenu(int16_t menuID);
// The command of the chosen item, 0 when the menu was dismissed.
int32_t ChoosePopup(const PlotPopup& popup);
// Replaces the Menu Manager's choice (null: the Menu Manager again).
void SetPopupChooser(std::function<int32_t(const PlotPopup&)> chooser);
