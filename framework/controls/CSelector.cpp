// framework/controls/CSelector.cpp
#include "framework/controls/CSelector.h"

#include "framework/windows/ShellForWindows.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Keeps one selected item and reports a new pick to the supervisor. DoClick gets the item from
// FindItem, has ChangeSelection move the highlight and store the item, and then sends the command.
// FindItem and HiliteItem are empty hooks here: without overrides every point gives item 0 and no
// highlight is drawn.
DEFINE_CLASS_INFO(CSelector, CPanorama)

void CSelector::ISelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                          int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                          int16_t aNumItems, int16_t aFirstSelection, int16_t aCommandBase) {
    IPanorama(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, true, false);
    SetWantsClicks(true);
    numItems = aNumItems;
    selection = aFirstSelection;
    commandBase = aCommandBase;
}

void CSelector::ChangeSelection(int16_t item) {
    if (item == selection) return;
    if (IsVisible()) {
        // The field is stored only after both calls, so a HiliteItem override that reads selection
        // still sees the old item.
        HiliteItem(selection, kHiliteOff);
        HiliteItem(item, kHiliteOn);
    }
    selection = item;
}

int16_t CSelector::GetSelection() { return selection; }
void CSelector::SetCommandBase(int16_t aCommandBase) { commandBase = aCommandBase; }
int16_t CSelector::GetCommandBase() { return commandBase; }
void CSelector::HiliteItem(int16_t, int16_t) {}
int16_t CSelector::FindItem(Point) { return 0; }
void CSelector::DoDoubleClick() {}

// A click on the selected item sends nothing; a double click there is DoDoubleClick's.
void CSelector::DoClick(Point hitPt, int16_t, int32_t) {
    // Item 0 is treated like the others: a click on no item clears an existing selection and sends
    // a command with item 0.
    const int16_t item = FindItem(hitPt);
    if (item == selection) {
        if (gClicks == 2) DoDoubleClick();
        return;
    }
    ChangeSelection(item);
    // Base 10 and item 3 send -(10 * 65536 + 3) = -655363.
    if (supervisor != nullptr) supervisor->DoCommand(SelectorCommand(commandBase, item));
}

Boolean CSelector::HitSamePart(Point pointA, Point pointB) { return FindItem(pointA) == FindItem(pointB); }

void CSelector::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    BackColor(whiteColor);
    CPanorama::AboutToPrint(firstPage, lastPage);
}

void CSelector::DonePrinting() {
    CPanorama::DonePrinting();
    TheShellForWindows().SetSystemBackground();
}

Boolean CSelector::ReadyToDrag(Point) { return false; }
