// dialogs/libraries/CCloseLibsDialog.h
#pragma once
// The Close Libraries dialog: the open libraries in a list from which the user chooses;
// Close closes the chosen ones that no open model or structure window uses.
//
//     CCloseLibsDialog* dialog = new CCloseLibsDialog;
//     dialog->ICloseLibsDialog();   // runs and disposes of itself
#include "framework/dialogs/CDLOGDirector.h"

class CLibsSelector;
class CScrollPane;
class CView;

constexpr int16_t kCloseLibsDLOG = 513;
constexpr int16_t kCloseLibsListItem = 3;
constexpr int16_t kCloseLibsCaptionItem = 4;
constexpr int16_t kCloseLibsCommandBase = 23000;
constexpr int32_t kCmdOpenLibrary = 4500, kCmdNewLibrary = 4503, kCmdCloseLibraries = 4501;

class CCloseLibsDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CCloseLibsDialog)
public:
    virtual void ICloseLibsDialog();
    virtual void EnableClose();
    virtual void DisableClose();
    virtual void CloseSelectedLibs();
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;

    // The building of ICloseLibsDialog without the modal run, and what follows the run.
    void Open();
    void Finish();

    CView* listArea;
    CScrollPane* itsScrollPane;
    CLibsSelector* itsSelector;
};

// Clears the chosen flag of every open library.
void UnselectAllLibraries();
