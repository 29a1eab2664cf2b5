// dialogs/tabs/CTabListDlg.h
#pragma once
// The dialog editor's "move to tab" dialog: the strip's tabs listed one per row; Move
// puts the selected dialog items onto the chosen tab.
#include "framework/dialogs/CDLOGDirector.h"

class CPane;
class CScrollPane;
class CTabGrid;
class CTabListPane;
class TabEditorHost;

constexpr int16_t kTabListDialog = 523;
constexpr int16_t kTabListItem = 3;     // the placeholder the list is made over
constexpr int16_t kTabListCommandBase = 23000;

class CTabListDlg : public CDLOGDirector {
    DECLARE_CLASS_INFO(CTabListDlg)
public:
    // Runs the whole dialog over the editor's strip and disposes of itself.
    virtual void ITabListDlg(CTabGrid* strip);
    virtual void EnableMove();     // Move (100) enabled and the default
    virtual void DisableMove();    // Cancel (101) the default, Move disabled

    void DoCommand(int32_t theCommand) override;

    // The tab of the selected row (from 1), 0 when none is selected.
    int16_t SelectedTab();

    CPane* placeholder;            // item 3, hidden behind the list
    CScrollPane* itsScrollPane;
    CTabListPane* itsList;         // one row per tab
    TabEditorHost* itsEditor;
};
