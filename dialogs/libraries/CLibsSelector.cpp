// dialogs/libraries/CLibsSelector.cpp
#include "dialogs/libraries/CLibsSelector.h"

#include "dialogs/libraries/CLibListPane.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "framework/core/CList.h"
#include "framework/core/ToolboxUtils.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lists the open libraries with the selection stored outside the list: the selection methods read
// and write CLibrary::selected by way of OpenLibraryAt, so other code can find the choice by
// walking gLibs. Refresh recounts the libraries before it redraws, which makes it the call to use
// after one opens or closes.
DEFINE_CLASS_INFO(CLibsSelector, CListSelector)

void CLibsSelector::ILibsSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aCommandBase,
                                  Boolean openOnDouble) {
    IListSelector(anEnclosure, aSupervisor, 0, 0, sizELASTIC, sizELASTIC, 0, false, kLibsRowWidth, kLibsRowHeight,
                  aCommandBase, false, false);
    openOnDoubleClick = openOnDouble;
}

void CLibsSelector::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    CListSelector::DoClick(hitPt, modifierKeys, when);
}

void CLibsSelector::DrawItem(int16_t item, Rect* box) {
    CLibrary* library = OpenLibraryAt(item);
    if (library == nullptr) return;
    // EraseRect fills with the background color, so white has to be set first.
    BackColor(whiteColor);
    EraseRect(box);
    TextFont(0);
    TextSize(12);
    // In a box from 18 to 36 the 16-pixel icon covers 19 to 35 and the text baseline lies at 31;
    // the name starts 4 pixels to the right of the icon.
    DrawSICN(kLibraryIcons, 1, Point{static_cast<int16_t>(box->top + 1), static_cast<int16_t>(box->left + 4)});
    MoveTo(static_cast<int16_t>(box->left + 24), static_cast<int16_t>(box->bottom - 5));
    DrawString(library->fileName);
}

Boolean CLibsSelector::IsSelected(int16_t item) {
    CLibrary* library = OpenLibraryAt(item);
    return library != nullptr && library->selected;
}

void CLibsSelector::SelectItem(int16_t item) {
    if (CLibrary* library = OpenLibraryAt(item)) library->selected = true;
}

void CLibsSelector::UnselectItem(int16_t item) {
    if (CLibrary* library = OpenLibraryAt(item)) library->selected = false;
}

void CLibsSelector::Refresh() {
    numItems = static_cast<int16_t>(gLibs != nullptr ? gLibs->GetNumItems() : 0);
    // Rows count from 0 here, so 3 libraries give a bottom of 3. The width is a whole-number
    // division: 400 / 15 gives 26.
    LongRect b{0, 0, numItems, kLibsRowWidth / 15};
    SetBounds(&b);
    CListSelector::Refresh();
}

void CLibsSelector::DoDoubleClick() {
    if (!openOnDoubleClick) return;
    for (int16_t i = 1; CLibrary* library = OpenLibraryAt(i); ++i) ExpandLibrary(library);
    Refresh();
}

// The list draws its chosen rows highlighted; inverting them here as well would take the
// highlight off again, so both redraw the list.
void CLibsSelector::Activate() {
    CListSelector::Activate();
    // Names the base class's Refresh, so the rows are redrawn without being counted again.
    CListSelector::Refresh();
}

void CLibsSelector::Deactivate() {
    CListSelector::Deactivate();
    CListSelector::Refresh();
}
