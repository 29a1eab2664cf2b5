// dialogs/libraries/CLibListPane.cpp
#include "dialogs/libraries/CLibListPane.h"

#include "framework/core/CList.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Shows the open libraries as a one-column grid in which row n stands for library n of gLibs. Only
// the row count is copied, so UpdateDisplay has to run again after libraries open or close, while
// DrawItem looks its library up afresh each time.
DEFINE_CLASS_INFO(CLibListPane, CGridSelectorFix)

CLibrary* OpenLibraryAt(int32_t n) {
    return gLibs != nullptr ? static_cast<CLibrary*>(gLibs->NthItem(n)) : nullptr;
}

void CLibListPane::ILibListPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t, int16_t, int16_t aHEncl,
                                int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, int16_t aCommandBase) {
    IGridSelectorFix(anEnclosure, aSupervisor, aHEncl, aVEncl, aHSizing, aVSizing, 0, aCommandBase, 1, 1,
                     kLibListCellWidth, kLibListCellHeight);
    SetGridOn(false);
}

void CLibListPane::UpdateDisplay() {
    const int16_t count = static_cast<int16_t>(gLibs != nullptr ? gLibs->GetNumItems() : 0);
    numItems = count;
    rows = count;
    // A grid counts its bounds and position in cells from 1.
    LongRect b{1, 1, count + 1, 2};
    // The bottom bound is one past the last row: with 3 libraries the rows are 1 to 3 and the
    // bottom is 4.
    SetBounds(&b);
    LongPt top{1, 1};
    ScrollTo(&top, false);
}

Boolean CLibListPane::BecomeGopher(Boolean fBecoming) {
    CGridSelectorFix::BecomeGopher(fBecoming);
    if (fBecoming)
        Activate();
    else
        Deactivate();
    return true;
}

void CLibListPane::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // The pick follows the mouse while the button stays down, scrolling the list.
    Point at = hitPt;
    do {
        Prepare();
        CGridSelectorFix::DoClick(at, modifierKeys, when);
        // Choosing a library draws the dialog's block list: the mouse is read here again.
        Prepare();
        LongPt framePt;
        QDToLongPt(at, &framePt);
        AutoScroll(framePt);
        // GetMouse answers in the local coordinates of the current port, so the pane's port has to
        // be current here for the point to suit the next DoClick.
        GetMouse(&at);
    } while (StillDown());
}

void CLibListPane::DrawItem(int16_t item, Rect* box) {
    CLibrary* library = OpenLibraryAt(item);
    // The row count can be older than gLibs; a row whose library is gone stays empty.
    if (library == nullptr) return;
    TextFont(1);
    TextSize(9);
    TextFace(normal);
    MoveTo(static_cast<int16_t>(box->left + 4), static_cast<int16_t>(box->bottom - 3));
    DrawString(library->fileName);
}
