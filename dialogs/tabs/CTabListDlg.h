// dialogs/tabs/CTabListDlg.h
#pragma once
// The dialog editor's "move to tab" dialog: the strip's tabs listed one per row; Move
// puts the selected dialog items onto the chosen tab.
#include "framework/core/CObject.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/lists/Lists.h"

class CTabGrid;
class TabEditorHost;

constexpr int16_t kTabListDialog = 523;
constexpr int16_t kTabListItem = 3;     // the placeholder the list is made over
constexpr int16_t kTabRowHeightInList = 16;
constexpr int32_t kTabListCommandBase = 23000;

class CTabListDlg : public CObject {
    DECLARE_CLASS_INFO(CTabListDlg)
public:
    // Runs the whole dialog over the editor's strip and disposes of itself.
    virtual void ITabListDlg(CTabGrid* strip);
    virtual void EnableMove();     // Move (100) enabled and the default
    virtual void DisableMove();    // Cancel (101) the default, Move disabled

    // The tab of the selected row (from 1), 0 when none is selected.
    int16_t SelectedTab();

    Rect placeholder;              // item 3's box
    ListHandle itsList;            // one row per tab
    CTabGrid* itsTabGrid;
    TabEditorHost* itsEditor;
    DialogPtr itsDialog;
};
