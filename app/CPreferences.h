// app/CPreferences.h
#pragma once
// The preferences dialog: a modal, tabbed dialog over the preferences record. Its items
// are found by name, so the dialog resource may place them on any tab. OK (or Return)
// stores the dialog into the record, writes it and applies what changed; Cancel leaves
// the record and the file as they were.
//
//     changePreferences();   // the Preferences command
#include "framework/dialogs/CDLOGTabDir.h"

class CAbstractText;
class CPrefPop;

constexpr int16_t kPrefsDLOG = 1001;
// The Browse button: chooses a start-up library, or the library folder.
constexpr int32_t kCmdChooseLibrary = 102;
// The selected library slot while the library folder field has the focus.
constexpr int16_t kLibraryFolderSlot = -1;
// Font sizes outside these are not taken.
constexpr int16_t kSmallestFontSize = 6;
constexpr int16_t kLargestFontSize = 96;

class CPreferences : public CDLOGTabDir {
    DECLARE_CLASS_INFO(CPreferences)
public:
    // Builds the dialog and fills it from the record, on tab 1 with library slot 1.
    virtual void IPreferences(CDirectorOwner* aSupervisor);
    // Stores the dialog's state into the record, writes it and applies the changes.
    virtual void updatePrefs();
    // Shows the record's library `library` (1 to 7) in its field, or all seven for 0.
    virtual void setStrings(int16_t library);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    int32_t DoModalDialog(int32_t defaultCmd) override;

    // The library field or the library folder field that has the focus becomes the slot
    // that Browse fills.
    void NoteSelectedSlot();

    CPrefPop* scriptPopup;
    CPrefPop* textPopup;
    int16_t selectedLib;   // 1 to 7, or kLibraryFolderSlot
    // The flags as the dialog opened.
    Boolean oldShadows;
    Boolean oldLibDates;
    Boolean oldGroupedMenus;

protected:
    void AfterModalEvent() override;

private:
    CAbstractText* TextItem(const char* name);
    CPrefPop* ReplacePlaceholder(const char* name, int16_t menuID, int16_t fontNumber);
    void ChooseLibrary();
    Boolean tracking_;
};

// The Preferences command: runs the dialog and stores it when it ends with OK.
void changePreferences();
