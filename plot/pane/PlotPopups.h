// plot/pane/PlotPopups.h
#pragma once
// The popup menus of the plot window (log axes, grid, draw signal, and the signal key's
// menus): items with their commands, marks and enabling, shown at a global point. The
// choice comes from the Menu Manager; tests answer it themselves.
#include <functional>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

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
};

// The command of the chosen item, 0 when the menu was dismissed.
int32_t ChoosePopup(const PlotPopup& popup);
// Replaces the Menu Manager's choice (null: the Menu Manager again).
void SetPopupChooser(std::function<int32_t(const PlotPopup&)> chooser);
