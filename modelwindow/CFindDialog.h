// modelwindow/CFindDialog.h
#pragma once
// The find-and-replace dialog of every text pane: it edits the text-search settings they
// share (the find text, the replacement, whole words and wrap-around) and says whether
// the user confirmed them.
#include "framework/dialogs/CDLOGDirector.h"
#include "toolbox/MacTypes.h"

class CDialogText;
class CCheckBox;

extern Boolean gMatchWords;   // match whole words only

class CFindDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CFindDialog)
public:
    // Runs the modal dialog (527 with the replace field, 526 without); `*result` becomes
    // true when it was confirmed, and the settings are then taken from it. The director
    // disposes itself.
    virtual void IFindDialog(Boolean* result, Boolean withReplace);
    void DoCommand(int32_t theCommand) override;

    virtual void SetFindString(ConstStr255Param text);
    virtual void GetFindString(Str255 text);
    virtual void SetReplaceString(ConstStr255Param text);
    virtual void GetReplaceString(Str255 text);
    virtual void SetMatchWords(Boolean on);
    virtual Boolean GetMatchWords();
    virtual void SetWrapAround(Boolean on);
    virtual Boolean GetWrapAround();

private:
    CDialogText* Field(int16_t item);
    CCheckBox* Box(int16_t item);
    Boolean* resultFlag = nullptr;
};

// The text panes' shell: the find dialog, the go-to-line and other-size dialogs, and the
// input method's window placed where text is typed; installed with the model window.
void InstallFindDialog();
void RemoveFindDialog();
class ShellForText;
ShellForText& ProgramShellForText();
