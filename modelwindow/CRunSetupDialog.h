// modelwindow/CRunSetupDialog.h
#pragma once
// The modal, tabbed dialog in which the modeller sets a model's run: times, steps or step
// size, runs, step mode, seed and random options, simulation order, time unit and
// calendar, comments. Its fields edit working copies (RunSetupEdit) that reach the
// document and the globals record only when OK or Run Now confirms them.
//
//     CRunSetupDialog* dialog = new CRunSetupDialog;
//     int32_t closed = 0;
//     dialog->IRunSetupDialog(doc, &closed, true);   // 3 OK, 100 Run Now, 101 Cancel
#include "framework/dialogs/CDLOGTabDir.h"
#include "model/run/RunSetupEdit.h"

class CAbstractText;
class CControl;
class CKorvanStdPopup;
class CWorkShtDoc;

// How the dialog closed.
constexpr int32_t kRunSetupClosedOK = 3;
constexpr int32_t kRunSetupClosedRunNow = 100;
constexpr int32_t kRunSetupClosedCancel = 101;

constexpr int16_t kRunSetupDLOG = 600;
constexpr int16_t kTimeUnitsMenu = 15;
constexpr int16_t kRunSetupTitleList = 132;
constexpr int16_t kRunSetupTitleIndex = 11;
// The dialog's own commands (OK 3, Run Now 100 and Cancel 101 close it).
enum : int32_t {
    kCmdEnterDelta = 12, kCmdEnterSteps = 13,
    kCmdStepsFast = 14, kCmdStepsSlow = 15, kCmdStepsManual = 16,
    kCmdOrderFlow = 17, kCmdOrderLeftToRight = 18, kCmdOrderCustom = 19,
};

class CRunSetupDialog : public CDLOGTabDir {
    DECLARE_CLASS_INFO(CRunSetupDialog)
public:
    // Builds, runs and disposes of the dialog; `*result` gets the closing command.
    virtual void IRunSetupDialog(CWorkShtDoc* doc, int32_t* result, Boolean withRunNow);
    virtual void ShowDlgParams(Boolean withRunNow);
    virtual void CorrectDlgParams();
    virtual void SaveDlgParams();
    void DoCommand(int32_t theCommand) override;

    // The building and showing of IRunSetupDialog, without the modal run: the dialog is
    // then driven by DoCommand and ended by its dismiss command.
    void Open(CWorkShtDoc* doc, Boolean withRunNow);
    // What IRunSetupDialog does once the modal run has ended with `closed`.
    void Finish(int32_t closed, int32_t* result);
    // Shows the items of `tab` (and those on every tab).
    void ShowTab(int32_t tab);

    CWorkShtDoc* itsDoc;
    RunSetupEdit edit;
    int32_t currentTab;
    CAbstractText *startItem, *endItem, *stepsItem, *seedItem, *runsItem, *commentsItem;
    CAbstractText *hoursItem, *weekItem, *monthItem, *yearItem;
    CAbstractText *start2Item, *end2Item, *runs2Item, *lastSeedItem;
    CKorvanStdPopup* unitPopups[3];

private:
    void Confirm(int32_t command);
    RunSetupTexts ReadTexts();
    void ShowTexts(const RunSetupTexts& texts);
    void SetRadio(ConstStr255Param name, Boolean on);
    Boolean Checked(ConstStr255Param name);
    void ShowStepMode();
    void ShowOrder();
    void ShowEntryChoice();
};

// The dialog as the model window opens it.
// Runs the dialog for `doc` (with its Run Now button when asked) and answers how it
// closed; the running simulation is the caller's.
int32_t RunSetupDialogFor(CWorkShtDoc* doc, Boolean withRunNow);
