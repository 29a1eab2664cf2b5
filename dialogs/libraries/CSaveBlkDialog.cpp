// dialogs/libraries/CSaveBlkDialog.cpp
#include "dialogs/libraries/CSaveBlkDialog.h"

#include <cstring>

#include "dialogs/libraries/CLibListPane.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/PStrings.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/ItemArea.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CAbstractText.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/sound/Sound.h"

// Runs one of three dialogs, chosen in Open from its arguments, and hands the answer back through
// the caller's library pointer and name buffer, which must therefore stay valid for the whole run.
// Open builds the fields and lists the mode needs; choosing a library fills the block list, and
// UpdateInstall then sets the state of cmdOK. Confirm decides whether cmdOK may end the dialog. It
// writes the results before it has finished testing them, so after a refusal the caller's storage
// may already be changed while the dialog stays open.
DEFINE_CLASS_INFO(CSaveBlkDialog, CDLOGDirector)

namespace {

constexpr int16_t kReplaceAlert = 506;
constexpr uint32_t kUnknownFreeSpace = 1000000000u;

// The error code of HGetVInfo is not looked at. Free space of 0 is answered as 1000000000, which
// passes the space test in Confirm.
uint32_t FreeSpaceOf(int16_t vRefNum) {
    Str255 volName;
    volName[0] = 0;
    int16_t v = 0;
    uint32_t free = 0, total = 0;
    HGetVInfo(vRefNum, volName, &v, &free, &total);
    return free < 1 ? kUnknownFreeSpace : free;
}

}  // namespace

void CSaveBlkDialog::Open(CObject* structureDoc, CLibrary** library, Str255 name, Boolean isRenaming) {
    itsStructureDoc = structureDoc;
    itsLibrary = library;
    itsName = name;
    renaming = isRenaming;
    // Renaming wins over a structure document: with both, the mode is rename; with a document
    // alone, saveAs; with neither, pick.
    mode = renaming ? Mode::rename : structureDoc != nullptr ? Mode::saveAs : Mode::pick;
    // Keeps the name as it came in, because ReadName overwrites the caller's buffer and needs this
    // copy to restore the field after a bad name.
    CopyPString(name, entryName);
    // itsLibList stays null when renaming and nameField stays null when picking, which is why the
    // other methods test them before use.
    itsLibList = nullptr;
    libScroll = nullptr;
    nameField = nullptr;
    const int16_t dlog = mode == Mode::rename ? kRenameDLOG : mode == Mode::saveAs ? kSaveAsDLOG : kPickDLOG;
    IDLOGDirector(dlog, gApplication);
    CDialog* dialog = static_cast<CDialog*>(window);

    if (mode != Mode::pick) {
        CView* field = window->FindViewByID(mode == Mode::rename ? kRenameNameItem : kSaveAsNameItem);
        if (field != nullptr && member(field, CAbstractText)) nameField = static_cast<CAbstractText*>(field);
        if (nameField != nullptr) {
            nameField->SetTextString(entryName);
            if (mode == Mode::saveAs) nameField->SelectAll(false);
        }
    }
    // A rename stays within the block type's own library, so the library item shows just its file
    // name and no list is built.
    if (mode == Mode::rename) {
        CView* item = window->FindViewByID(kSaveBlkLibraryItem);
        if (*library != nullptr && item != nullptr && member(item, CAbstractText))
            static_cast<CAbstractText*>(item)->SetTextString((*library)->fileName);
    } else {
        libScroll = ScrollPaneOverItem(dialog, this, kSaveBlkLibraryItem);
        itsLibList = new CLibListPane;
        itsLibList->ILibListPane(libScroll, this, 0, 0, 0, 0, sizELASTIC, sizELASTIC, kLibListCommandBase);
        itsLibList->FitToEnclosure(true, true);
        libScroll->InstallPanorama(itsLibList);
        itsLibList->UpdateDisplay();
    }
    blockScroll = ScrollPaneOverItem(dialog, this, kSaveBlkBlockListItem);
    itsBlockList = new CVocabSelector;
    itsBlockList->IVocabSelector(blockScroll, this, nullptr, mode == Mode::pick);
    itsBlockList->FitToEnclosure(true, true);
    blockScroll->InstallPanorama(itsBlockList);
    // Outside pick mode the block list only shows which names the library already has; the new
    // name comes from the name field.
    itsBlockList->SetWantsClicks(mode == Mode::pick);

    if (*library == nullptr) {
        if (itsLibList != nullptr && itsLibList->numItems > 0) ChooseLibrary(1);
    } else {
        const int16_t at = LibraryPosition(*library);
        // LibraryPosition counts from 0 and the list's rows from 1, so position 0 selects row 1. A
        // negative position leaves the selection alone.
        if (itsLibList != nullptr && at >= 0) itsLibList->ChangeSelection(static_cast<int16_t>(at + 1));
        itsBlockList->SetLibrary(*library);
    }
    UpdateInstall();
    BeginModalDialog();
    BeginDialog();
}

Boolean CSaveBlkDialog::ISaveBlkDialog(CObject* structureDoc, CLibrary** library, Str255 name, Boolean isRenaming) {
    Open(structureDoc, library, name, isRenaming);
    const int32_t closed = DoModalDialog(0);
    Dispose();
    return closed == cmdOK;
}

void CSaveBlkDialog::ChooseLibrary(int32_t n) {
    CLibrary* library = OpenLibraryAt(n);
    if (itsLibList != nullptr && library != nullptr) itsLibList->ChangeSelection(static_cast<int16_t>(n));
    itsBlockList->SetLibrary(library);
    UpdateInstall();
}

// Two things are needed: a library on show, which a rename can do without, and something to act
// on, either a structure document or a selected block type. In pick mode, for example, cmdOK stays
// off after a library is chosen until a block type is selected too.
void CSaveBlkDialog::UpdateInstall() {
    const Boolean shows = itsBlockList != nullptr && (itsBlockList->itsLibrary != nullptr || renaming);
    const Boolean chosen = itsStructureDoc != nullptr || (itsBlockList != nullptr && itsBlockList->AnySelected());
    if (shows && chosen)
        EnableInstall();
    else
        DisableInstall();
}

void CSaveBlkDialog::EnableInstall() {
    CDialog* dialog = static_cast<CDialog*>(window);
    dialog->SetCmdEnable(cmdOK, true);
    dialog->SetDefaultCmd(cmdOK);
}

void CSaveBlkDialog::DisableInstall() {
    CDialog* dialog = static_cast<CDialog*>(window);
    // The default is cleared before cmdOK is disabled, so it does not point at a disabled command.
    dialog->SetDefaultCmd(0);
    dialog->SetCmdEnable(cmdOK, false);
}

void CSaveBlkDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    gBartender->EnableCmd(4500);
    gBartender->EnableCmd(4503);
}

void CSaveBlkDialog::DoCommand(int32_t theCommand) {
    if (theCommand < 0) {
        // The command -(23000 x 65536 + 3) divides to the base 23000 and leaves the remainder 3,
        // so library 3 is chosen. Other negative commands are treated as coming from the block
        // list, where a selection counts only if there is no structure document; otherwise the
        // click just beeps.
        if ((-theCommand) / 65536 == kLibListCommandBase) {
            ChooseLibrary((-theCommand) % 65536);
        } else if (itsStructureDoc == nullptr) {
            UpdateInstall();
        } else {
            SysBeep(1);
        }
        return;
    }
    switch (theCommand) {
    case 19:
    case 20:
    case 21:
        CDLOGDirector::DoCommand(theCommand);
        return;
    case cmdOK:
        if (Confirm()) EndDialog(cmdOK, false);
        return;
    case cmdCancel:
        *itsLibrary = nullptr;
        EndDialog(cmdCancel, false);
        return;
    case 4500:
    case 4503: {
        // Cleared first, so that a library left here by an earlier command is not taken for the
        // result of this one. If it is still null afterwards, the block list keeps its library.
        gOpenedLib = nullptr;
        CDLOGDirector::DoCommand(theCommand);
        if (itsLibList != nullptr) {
            // The rows have to be recounted before the selection changes, since the new library's
            // row may lie beyond the old count.
            itsLibList->UpdateDisplay();
            const int16_t at = LibraryPosition(gOpenedLib);
            if (at >= 0) itsLibList->ChangeSelection(static_cast<int16_t>(at + 1));
            itsLibList->Refresh();
        }
        if (gOpenedLib != nullptr) itsBlockList->SetLibrary(gOpenedLib);
        UpdateInstall();
        return;
    }
    default:
        SysBeep(1);
    }
}

// Reads the name field into the caller's buffer; a bad name is reported (error 20) and
// the field shows the entry name again.
Boolean CSaveBlkDialog::ReadName() {
    Str255 typed;
    typed[0] = 0;
    if (nameField != nullptr) {
        if (member(nameField, CDialogText)) {
            static_cast<CDialogText*>(nameField)->GetTextString(typed);
        } else if (Handle text = nameField->GetTextHandle()) {
            // A Str255 has a single length byte, so a text of 300 characters is cut to 255.
            const Size n = GetHandleSize(text) > 255 ? 255 : GetHandleSize(text);
            typed[0] = static_cast<unsigned char>(n);
            std::memcpy(typed + 1, *text, static_cast<size_t>(n));
        }
    }
    // The caller's buffer takes the typed name before the check, and keeps it even when the name
    // is refused.
    CopyPString(typed, itsName);
    if (BlockNameBad(typed)) {
        error(kErrBadBlockName, nullptr, false);
        if (nameField != nullptr) nameField->SetTextString(entryName);
        return false;
    }
    return true;
}

Boolean CSaveBlkDialog::Confirm() {
    CLibrary* library = itsBlockList->itsLibrary;
    *itsLibrary = library;
    if (mode == Mode::pick) {
        itsBlockList->GetSelectedName(itsName);
        return true;
    }
    if (!ReadName()) return false;
    Str255 name;
    CopyPString(itsName, name);
    // Only this local copy, used for the lookup, is cut to 31 characters; the caller's buffer
    // keeps the name at full length.
    if (name[0] > 31) name[0] = 31;
    // Without a library there are no names to clash with, so a rename may go through; a save needs
    // a library to go into.
    if (library == nullptr) return mode == Mode::rename;
    // The lock and version tests come before the name lookup, so the user is not asked about
    // replacing a block type in a library that fails either.
    if (lockedResFile(library) != 0) return false;
    if (!library->CheckVersionPrompt()) return false;
    CVocab* namesake = nullptr;
    if (mode == Mode::rename) {
        // A rename offers no replacement: a namesake in the library refuses it, whereas a save
        // asks first.
        if (library->FindModName(name, &namesake, -1)) {
            error(kErrNameTaken, nullptr, false);
            return false;
        }
        return true;
    }
    if (library->FindModName(name, &namesake, -1)) {
        if (CautionAlert(kReplaceAlert, nullptr) == 2) return false;
        // Called for its effect, as no answer is taken from it; usedFlag is read only after it. A
        // namesake in use refuses the save even though the user agreed to replace it.
        if (gLibsHandler != nullptr) gLibsHandler->GetUsedLibsList(nullptr, false, nullptr, false, true);
        if (namesake->usedFlag != 0) {
            error(kErrNameInUse, nullptr, false);
            return false;
        }
    }
    // 99999 free is refused and 100000 is enough.
    if (FreeSpaceOf(library->vRefNum) < kLeastFreeToSave) {
        error(kErrNoRoomToSave, nullptr, false);
        return false;
    }
    return true;
}
