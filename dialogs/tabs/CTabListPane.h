// dialogs/tabs/CTabListPane.h
#pragma once
// The list of the move-to-tab dialog: one 16-pixel row per tab of a strip, by name.
#include "framework/controls/CGridSelector.h"

class CTabGrid;

constexpr int16_t kTabRowHeightInList = 16;
constexpr int16_t kTabListRowWidth = 1000;

class CTabListPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CTabListPane)
public:
    // One row per tab of `strip`, none selected; a click on row n sends the command
    // -(aCommandBase x 65536 + n) to the supervisor.
    void ITabListPane(CView* anEnclosure, CBureaucrat* aSupervisor, CTabGrid* strip, int16_t aCommandBase);
    void DrawItem(int16_t item, Rect* box) override;

    CTabGrid* itsTabGrid;
};
