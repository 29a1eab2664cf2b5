// model/libraries/LibraryDialogs.h
#pragma once
// What the libraries handler and the binding of blocks to their block types ask of the
// user: the file dialogs for a library, the question before an older library is opened,
// and the block chooser. The default is the program that cannot ask: no file is chosen,
// every question is answered "no", and the chooser changes nothing. The program's
// start-up installs the dialogs it has.
#include <string>

#include "toolbox/MacTypes.h"

class CLibrary;

class LibraryDialogs {
public:
    virtual ~LibraryDialogs() = default;
    // The program can show the get-file and put-file dialogs below.
    virtual Boolean HasFileDialogs() { return false; }
    // The prompt dialog `dialogID` (508, 510 or 518) with `message`, then the get-file
    // dialog: true with the chosen file's place and name.
    virtual Boolean ChooseLibraryFile(int16_t dialogID, ConstStr255Param message, int16_t* vRefNum, int32_t* dirID,
                                      Str255 fileName);
    // The put-file dialog of New Library with `prompt` and `defaultName`: true with the
    // place and name.
    virtual Boolean ChooseNewLibraryFile(ConstStr255Param prompt, ConstStr255Param defaultName, int16_t* vRefNum,
                                         int32_t* dirID, Str255 fileName);
    // The question before an older library is opened: true to open it.
    virtual Boolean userPrompt(ConstStr255Param text) { (void)text; return false; }
    // A library for a block whose block type no open library has; null when none was
    // opened. The default is the program's: the libraries handler's prompt naming the
    // block and its file dialog.
    virtual CLibrary* OpenLibraryForBlock(ConstStr255Param blockName);
    // The block chooser with `*library` preselected and `name` proposed: on OK sets both
    // to the user's choice; on Cancel sets the library to none.
    virtual void ChooseBlock(CLibrary** library, Str255 name) { (void)library; (void)name; }
    // A library the model needs was not where the model recorded it and was found by
    // searching other folders: the user hears which file is used before its blocks are
    // bound and its code runs, and where it was looked for first: `recorded` is the
    // folder the model recorded, empty when that folder no longer exists. The default
    // says so on stderr.
    virtual void LibraryFoundBySearch(const std::string& path, const std::string& recorded);
};

// The words that name a library found by searching, the file used and the folder looked
// in first.
std::string LibraryFoundBySearchText(const std::string& path, const std::string& recorded);

LibraryDialogs& TheLibraryDialogs();
void SetLibraryDialogs(LibraryDialogs& dialogs);
void ResetLibraryDialogs();
