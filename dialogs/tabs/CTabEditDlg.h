// dialogs/tabs/CTabEditDlg.h
#pragma once
// The small modal dialog of the dialog editor that adds a tab (index 0), renames a tab
// or deletes it.
#include "framework/dialogs/CDLOGDirector.h"

class CTabGrid;
class TabEditorHost;

constexpr int16_t kTabEditDialog = 144;
constexpr int16_t kTabNameItem = 3;
constexpr int16_t kTabNameTooLongError = 185;
constexpr int16_t kTooManyTabsError = 186;
constexpr int16_t kTabHoldsItemsError = 187;
constexpr int32_t kTabOK = 100;
constexpr int32_t kTabCancel = 101;
constexpr int32_t kTabDelete = 102;

class CTabEditDlg : public CDLOGDirector {
    DECLARE_CLASS_INFO(CTabEditDlg)
public:
    // Runs the whole dialog for tab `index` of the strip and disposes of itself.
    virtual void ITabEditDlg(CTabGrid* strip, int16_t index);
    virtual void SetTabName(ConstStr255Param name);
    virtual void GetTabName(Str255 name);

    void DoCommand(int32_t theCommand) override;

    CTabGrid* itsTabGrid;
    int16_t tabIndex;            // 0 when adding
    TabEditorHost* itsEditor;

private:
    void AddOrRename();
    void DeleteTab();
    void LayOutAgain();
};
