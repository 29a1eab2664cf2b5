// dialogs/tabs/TabHosts.h
#pragma once
// What a tab strip asks of the window it sits in: the canvas whose item panes the tabs
// filter, and, in the dialog editor, the editor that owns the items being moved between
// tabs. The window that makes the strip gives it both (the editor only when editing).
#include <cstdint>

class TabStripHost {
public:
    virtual ~TabStripHost() = default;
    // Shows the item panes of `tab` and of tab 0 and hides the others.
    virtual void SetTabView(int16_t tab) = 0;
    // Scrolls the canvas to (0, 0) without redrawing, then redraws it.
    virtual void ScrollHomeAndRedraw() = 0;
    // Begins the dialog again after a tab change, giving the keyboard to the tab's first field.
    virtual void BeginDialogAgain() = 0;
    // The width of the dialog's contents, where printed strip lines stop.
    virtual int16_t ContentsWidth() = 0;
    // Limits the window's size: at least 50 by 50, at most the dialog's size + 16 with
    // `stripHeight` above it.
    virtual void LimitWindowSize(int16_t stripHeight) = 0;
};

class TabEditorHost {
public:
    virtual ~TabEditorHost() = default;
    // Whether any dialog item lies on the tab.
    virtual bool ItemsInTab(int16_t tab) = 0;
    // The items of tabs after `tab` move one tab lower.
    virtual void MoveDownTabItems(int16_t tab) = 0;
    // Every item goes onto tab 1 (the first tab was just made).
    virtual void SetItemsToFirstTab() = 0;
    // The selected items move onto `tab`.
    virtual void MoveSelectedToTab(int16_t tab) = 0;
    // The block type's dialog changed.
    virtual void MarkChanged() = 0;
};
