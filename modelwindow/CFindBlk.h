// modelwindow/CFindBlk.h
#pragma once
// The find-block dialog of the model window: finds a block by number, label, name or
// block type, or a text object by its text, selects and shows it and can open the
// block's dialog. Its options are kept in the preferences; Find starts a new search and
// Find Next goes on from the last match shown.
#include "framework/dialogs/CDLOGParserDir.h"
#include "toolbox/MacTypes.h"

constexpr int16_t kFindBlockDLOG = 515;
// Said when a search finds nothing; its list of the same number says what was looked for.
constexpr int16_t kNothingFoundAlert = 517;
// The commands of the dialog's buttons: a new search, and going on with the last one.
constexpr int32_t kFindNewSearch = 100;
constexpr int32_t kFindContinue = 102;

class CFindBlk : public CDLOGParserDir {
    DECLARE_CLASS_INFO(CFindBlk)
public:
    // Runs the whole modal dialog and the search it asks for, then disposes itself.
    virtual void IFindBlk();
    virtual void SetFindNumber(int32_t number);
    virtual int32_t GetFindNumber();
    virtual void SetFindString(ConstStr255Param text);
    virtual void GetFindString(Str255 text);

    void DoCommand(int32_t theCommand) override;
    void BeginDialog() override;
    int32_t DoModalDialog(int32_t defaultCmd) override;

private:
    void ChooseMode(int16_t radioItem);
    Boolean ItemOn(int16_t item);
    void SetItemOn(int16_t item, Boolean on);
    int16_t focusItem = 3;
};

// The search modes the find-block options in the preferences ask for: 1 label, 2 name,
// 3 type, 4 text objects, 0 by number (the first bit set wins, in that order).
int16_t FindModeFromPreferences();
// Whether the found block's dialog stays closed, and whether the whole text must match.
Boolean FindLeavesDialogClosed();
Boolean FindWholeText();

// The worksheet's Find Again: beeps while no text search has been made by the dialog;
// otherwise shows the next match of the search with the dialog's options.
void FindBlocksAgain();
