// framework/dialogs/CDLOGTabDir.h
#pragma once
// The director of a tabbed program dialog: finds items by their 'MSTA' message name and
// switches tabs. A modal tabbed dialog closed through its close box ends its run with 4
// and closes itself; its creator, told by closedItself, does not dispose of it again.
#include "framework/dialogs/CDialogDirector.h"

class CDLOGTabs;

class CDLOGTabDir : public CDialogDirector {
    DECLARE_CLASS_INFO(CDLOGTabDir)
public:
    virtual void IDLOGTabDir(int16_t dlogID, CDirectorOwner* aSupervisor);
    // The item's view; a name that no item carries shows message 189 and abandons the
    // calling operation with the silent failure.
    virtual CView* FindViewByMSTAName(ConstStr255Param name);
    virtual void ChangeTabSelection(int32_t tab);

    int32_t DoModalDialog(int32_t defaultCmd) override;
    Boolean Close(Boolean quitting) override;

    Boolean closedItself;
    CDLOGTabs* tabsWindow;

private:
    Boolean inModalRun_;
};

// The error message that names an 'MSTA' item no dialog item carries.
constexpr int16_t kMsgNoSuchItem = 189;
