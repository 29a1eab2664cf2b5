// dialogs/libraries/CSaveBlkDialog.h
#pragma once
// The dialog in which the user chooses a library and a block type name: to save a block
// type under a new name (save as), to rename one, or to pick a block type in place of
// one that no open library has (pick). It only chooses; the caller saves, renames or binds.
//
//     CLibrary* library = theLibrary;
//     Str255 name = ...;
//     CSaveBlkDialog* dialog = new CSaveBlkDialog;
//     if (dialog->ISaveBlkDialog(nullptr, &library, name, true)) ...   // disposes of itself
#include "framework/dialogs/CDLOGDirector.h"

class CAbstractText;
class CLibListPane;
class CLibrary;
class CObject;
class CScrollPane;
class CVocabSelector;

constexpr int16_t kRenameDLOG = 501, kSaveAsDLOG = 502, kPickDLOG = 516;
constexpr int16_t kSaveBlkLibraryItem = 3, kSaveBlkBlockListItem = 4;
constexpr int16_t kSaveAsNameItem = 5, kRenameNameItem = 9;
constexpr int16_t kLibListCommandBase = 23000;
constexpr int16_t kErrNameTaken = 8, kErrBadBlockName = 20, kErrNameInUse = 58, kErrNoRoomToSave = 59;
constexpr int32_t kLeastFreeToSave = 100000;

class CSaveBlkDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CSaveBlkDialog)
public:
    enum class Mode { saveAs, rename, pick };

    // Builds, runs and disposes of the dialog. True after Install, with the chosen library
    // and name; after Cancel false, with `*library` null.
    virtual Boolean ISaveBlkDialog(CObject* structureDoc, CLibrary** library, Str255 name, Boolean renaming);
    virtual void EnableInstall();
    virtual void DisableInstall();
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;

    // The building of ISaveBlkDialog without the modal run.
    void Open(CObject* structureDoc, CLibrary** library, Str255 name, Boolean renaming);
    // Shows the library at 1-based position `n` of the open libraries.
    void ChooseLibrary(int32_t n);
    void UpdateInstall();

    CObject* itsStructureDoc;
    CLibrary** itsLibrary;
    StringPtr itsName;
    Boolean renaming;
    Mode mode;
    Str255 entryName;
    CAbstractText* nameField;
    CScrollPane* libScroll;
    CScrollPane* blockScroll;
    CLibListPane* itsLibList;
    CVocabSelector* itsBlockList;

private:
    Boolean Confirm();
    Boolean ReadName();
};
