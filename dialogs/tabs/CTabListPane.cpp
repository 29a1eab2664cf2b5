// dialogs/tabs/CTabListPane.cpp
#include "dialogs/tabs/CTabListPane.h"

#include "dialogs/tabs/CTabGrid.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows the strip's tabs as a one-column grid, so that row n is tab n; names are fetched from the
// strip at each draw, so it must outlive the pane.
DEFINE_CLASS_INFO(CTabListPane, CGridSelectorFix)

void CTabListPane::ITabListPane(CView* anEnclosure, CBureaucrat* aSupervisor, CTabGrid* strip,
                                int16_t aCommandBase) {
    itsTabGrid = strip;
    const int16_t count = strip->GetNumTabs();
    IGridSelectorFix(anEnclosure, aSupervisor, 0, 0, sizELASTIC, sizELASTIC, 0, aCommandBase, count, 1,
                     kTabListRowWidth, kTabRowHeightInList);
    SetGridOn(false);
}

void CTabListPane::DrawItem(int16_t item, Rect* box) {
    // The row count was fixed at creation, so a row past the strip's present last tab stays blank.
    if (item < 1 || item > itsTabGrid->GetNumTabs()) return;
    Str255 name;
    itsTabGrid->GetTabString(item, name);
    TextFont(systemFont);
    TextSize(12);
    TextFace(normal);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 4));
    DrawString(name);
}
