// model/run/CSenseDLOG.h
#pragma once
// The sensitivity setup of one numeric dialog parameter of a block (dialog 960): how the
// parameter gets its value before each run (stepped, from a file, or drawn at random),
// the distribution and its parameters, the seed, and whether the setting is active. It
// runs modally on a copy of the parameter's record; the caller stores or removes the
// record by the command that closed it.
#include "framework/core/CObject.h"
#include "model/blocks/SenseStuff.h"
#include "toolbox/dialogs/DialogManager.h"

struct RunSetupValues;

constexpr int16_t kSenseDialog = 960;
constexpr int16_t kSenseLabelList = 134;

// Commands that close the dialog, and the file choice.
constexpr int32_t kSenseOK = 100;
constexpr int32_t kSenseCancel = 101;
constexpr int32_t kSenseRemove = 102;
constexpr int32_t kSenseChooseFile = 321;

// Dialog items.
enum : int16_t {
    kSenseItemOK = 1, kSenseItemCancel = 2, kSenseItemRemove = 3,
    kSenseItemFileOn = 4, kSenseItemStepOn = 5, kSenseItemRandomOn = 6,
    kSenseItemFileName = 7, kSenseItemStart = 8, kSenseItemStep = 10, kSenseItemColumn = 13,
    kSenseItemChooseFile = 14,
    kSenseItemUniformInt = 16, kSenseItemUniformReal = 17, kSenseItemLogNormal = 18,
    kSenseItemExponential = 19, kSenseItemNormal = 20,
    kSenseItemLabel1 = 21, kSenseItemParam1 = 22, kSenseItemLabel2 = 23, kSenseItemParam2 = 24,
    kSenseItemSeed = 25, kSenseItemActive = 27, kSenseItemRuns = 30,
};

class CSenseDLOG : public CObject {
    DECLARE_CLASS_INFO(CSenseDLOG)
public:
    // Builds the dialog (hidden) and shows `record` in it; `model` holds the number of
    // runs, which the dialog shows and may change.
    virtual void ISenseDLOG(const senseStuff& record, RunSetupValues* model);
    void Dispose() override;

    // The distribution radios are live only in random mode.
    virtual void DisableRandom();
    virtual void DisableFile();
    virtual void DisableParameter();
    virtual void EnableRandom();
    virtual void EnableFile();
    virtual void EnableParameter();
    // The labels of the two distribution parameters follow the chosen distribution.
    virtual void updateRandomButtons();

    // Runs the dialog until a command closes it: kSenseOK, kSenseRemove or kSenseCancel.
    virtual int32_t DoModalDialog(int32_t defaultCommand);
    virtual void DoKeyDown(unsigned char theChar, const EventRecord* event);
    virtual void DoCommand(int32_t command);

    // After OK: the record as the dialog's items now set it. The column is at least 1 and
    // the seed at least 0; the number of runs goes into the model and NUMSIMS.
    virtual void GetSenseRecord(senseStuff* result);

    // Items as the dialog holds them.
    Boolean ItemOn(int16_t item) const;
    void SetItemOn(int16_t item, Boolean on);
    void GetItemText(int16_t item, Str255 text) const;
    void SetItemText(int16_t item, ConstStr255Param text);
    Boolean ItemActive(int16_t item) const;

    DialogPtr dialog;
    senseStuff record;
    RunSetupValues* model;
    int16_t shownLabels;     // the distribution whose labels show, -1 at first
    int32_t closedWith;      // 0 while the dialog runs

private:
    void HandleEvent(const EventRecord* event);
    void DoItemHit(int16_t item);
    void ActivateItem(int16_t item, Boolean active);
    void CallModeEnabler();
};
