// dialogs/libraries/CVocabSelector.h
#pragma once
// The list of a library window and of the save-block dialog: one 30-pixel row per block
// type with its icon, name and dates. The selection is kept in the block types
// themselves; a double click opens their structure windows, and the selected rows can be
// dragged onto a worksheet or into another library window.
#include "framework/controls/CListSelector.h"

class CLibrary;
class CVocab;

constexpr int16_t kVocabRowWidth = 1000;
constexpr int16_t kVocabRowHeight = 30;
constexpr int16_t kIconSide = 26;
// Most block types whose structure windows one double click opens.
constexpr int32_t kMostOpenedAtOnce = 70;
// The command a drop sends to the program window under the mouse.
constexpr int32_t kCmdTakeDroppedVocabs = 21000;
// A dragged outline's top stands this far above the mouse.
constexpr int16_t kDragOutlineRise = 15;
constexpr int16_t kLibraryClickAlert = 422;
constexpr int16_t kErrTooManyToOpen = 151;
constexpr int16_t kErrHierarchicalFromLibrary = 98;
// The context menus of a library window ('STR#' 144).
constexpr int16_t kLibraryMenuSelected = 55, kLibraryMenuRunning = 56, kLibraryMenuNone = 57,
                  kLibraryMenuNoneRunning = 58;

class CVocabSelector : public CListSelector {
    DECLARE_CLASS_INFO(CVocabSelector)
public:
    virtual void IVocabSelector(CView* anEnclosure, CBureaucrat* aSupervisor, CLibrary* aLibrary,
                                Boolean clicks);
    // The name of the last selected block type, empty when none is.
    virtual void GetSelectedName(Str255 name);
    virtual void DoRightClick();
    virtual void GetPaneSize(int16_t* width, int16_t* height);
    // Shows `aLibrary` (null: nothing), scrolled to the top.
    virtual void SetLibrary(CLibrary* aLibrary);

    void Refresh() override;
    // Scrolls by as little as shows the whole row (from 1), never past the list's end.
    void ShowRow(int32_t row);
    Boolean IsSelected(int16_t item) override;
    void SelectItem(int16_t item) override;
    void UnselectItem(int16_t item) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DoDoubleClick() override;
    void DoDragList(Point mouse, int16_t item) override;
    void DrawItem(int16_t item, Rect* box) override;
    void Draw(Rect* area) override;
    void ChangeSize(const Rect* delta, Boolean redraw) override;
    // Printed pages: (list height + 20) / (page height - 52) + 1 of them, each with the
    // whole rows that fit in the page height less 52, drawn where the list stands.
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;

    // The end of a drag: the program window under `globalPt` is sent the drop command.
    // True when a window took the block types, which are then unselected.
    Boolean DropAt(Point globalPt);

    CLibrary* itsLibrary;
    Boolean clicksEnabled;
};

// The rectangle a picture of `width` by `height` is drawn into inside the 26 by 26
// `box`: the longer side becomes 26, the shorter in proportion, centred.
Rect ScaledIconBox(const Rect& box, int32_t width, int32_t height);
// Opens or brings forward the structure window of a selected block type (error 98 for a
// hierarchical one, which opens from its block on a worksheet) and unselects its row.
void ExpandBlock(CVocab* vocab, Boolean compileForm);
