// dialogs/libraries/CLibListPane.h
#pragma once
// The list of open libraries in which the save-block dialog offers a library: one
// 12-pixel row per library of gLibs, by file name. A click picks one and tells the
// supervisor with command -(command base x 65536 + position).
#include "framework/controls/CGridSelector.h"

class CLibrary;

constexpr int16_t kLibListCellWidth = 1000;
constexpr int16_t kLibListCellHeight = 12;

class CLibListPane : public CGridSelectorFix {
    DECLARE_CLASS_INFO(CLibListPane)
public:
    void ILibListPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight, int16_t aHEncl,
                      int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing, int16_t aCommandBase);
    // The row count follows the open libraries; back to the first row.
    virtual void UpdateDisplay();
    Boolean BecomeGopher(Boolean fBecoming) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DrawItem(int16_t item, Rect* box) override;
};

// The open library at 1-based position `n` of gLibs, or null.
CLibrary* OpenLibraryAt(int32_t n);
