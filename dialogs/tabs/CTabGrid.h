// dialogs/tabs/CTabGrid.h
#pragma once
// The tab strip across the top of a block dialog or the dialog editor: up to 16 named
// tabs laid out in as many rows as the width needs, the current tab's row in front next
// to the items. A tab change shows that tab's items and tells the block (TABSWITCH). In
// the dialog editor the strip is also where tabs are added, renamed and deleted.
#include "framework/views/CPane.h"

class CBlock;
class CVocab;
class TabEditorHost;
class TabStripHost;

constexpr int16_t kMaxTabs = 16;
constexpr int32_t kTabCommandBase = 15000;
constexpr int16_t kTabRowHeight = 18;
constexpr int16_t kTabSwitchMessage = 52;

class CTabGrid : public CPane {
    DECLARE_CLASS_INFO(CTabGrid)
public:
    // The names come from `source` (null: none yet); `block` for a block dialog.
    virtual void ITabGrid(CView* anEnclosure, CBureaucrat* aSupervisor, CVocab* source, CBlock* block,
                          TabStripHost* host, TabEditorHost* editor);
    virtual void GetTabString(int16_t index, Str255 name);
    virtual void SetTabString(int16_t index, ConstStr255Param name);
    virtual void SetBlockTypeString(ConstStr255Param text);
    virtual int16_t GetNumTabs();
    virtual void EditTab(int16_t tab);
    virtual void DrawTab(int16_t tab);
    virtual void CalcTabPositions(int16_t width);
    virtual void DisableTab(int16_t tab);
    virtual void EnableTab(int16_t tab);
    // The selector's part: the current tab (0 before the first), changing it, the tab
    // under a point, a double click.
    virtual int16_t GetSelection();
    virtual void ChangeSelection(int16_t tab);
    virtual int16_t FindItem(Point where);
    virtual void DoDoubleClick();

    void Dispose() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustToEnclosure(const Rect* delta) override;
    void Draw(Rect* area) override;
    void DrawAll(Rect* area) override;
    void DonePrinting() override;

    // Steps after measuring: rows, rectangles and the strip's height from `tabWidths`.
    void LayOutTabs(int16_t width);
    // Adds a tab named `name` (false at the limit); the number of the new tab in `tab`.
    Boolean AddTab(ConstStr255Param name, int16_t* tab);
    // Removes a tab: the later tabs move down one.
    void DeleteTab(int16_t tab);
    Boolean BeingEdited() const { return editor != nullptr; }

    CVocab* tabSource;
    CBlock* itsBlock;
    CPane* itsScrollPane;          // set by the window's scroll pane; fitted after size changes
    TabStripHost* host;            // the canvas whose items the tabs filter
    TabEditorHost* editor;         // the dialog editor; null in block dialogs
    int16_t selection;
    int16_t numTabs;
    Str31 tabNames[kMaxTabs + 1];  // 0: the block type's string
    int16_t tabWidths[kMaxTabs + 1];
    int16_t tabDisabled[kMaxTabs + 1];
    int16_t rowCount;
    int16_t selectedRow;
    Rect tabRects[kMaxTabs + 1];
    int16_t tabRows[kMaxTabs + 1];
    int16_t stripHeight;
};

// The tab under the last click, for DoDoubleClick.
extern int16_t lastClickedTab;
