// model/run/CTimeWindow.h
#pragma once
// The run status window: a small floating dialog (601) that shows the run number, the
// step count, the estimated time left and the current simulation time while a model
// runs, with buttons to pause, resume, step, and make the animation faster or slower.
// There is at most one, `timeWindow`, from the start of a run to its end.
#include "framework/core/CObject.h"
#include "toolbox/dialogs/DialogManager.h"

class CWorkSht;
struct EventRecord;
struct RunSetupValues;

// Dialog items of the window.
constexpr int16_t kTimeDialog = 601;
constexpr int16_t kTimeItemRequired = 1;
constexpr int16_t kTimeItemLeft = 3;       // time left, or a status text
constexpr int16_t kTimeItemSteps = 5;
constexpr int16_t kTimeItemRun = 7;
constexpr int16_t kTimeItemPause = 8;      // Pause / Resume
constexpr int16_t kTimeItemFaster = 9;     // Faster / Step
constexpr int16_t kTimeItemCurrent = 10;   // current simulation time
constexpr int16_t kTimeItemSlower = 12;

// The run's commands to the application.
constexpr int32_t kCmdStopRun = 30000;
constexpr int32_t kCmdPauseRun = 30001;
constexpr int32_t kCmdResumeRun = 30002;
constexpr int32_t kCmdStepRun = 30003;
constexpr int32_t kCmdSlowerRun = 30004;
constexpr int32_t kCmdFasterRun = 30005;

// Texts of list 500: button titles and the run's status texts.
constexpr int16_t kRunTexts = 500;
constexpr int16_t kTitleStep = 88;
constexpr int16_t kTitleResume = 89;
constexpr int16_t kTitleFaster = 90;
constexpr int16_t kTitlePause = 92;
constexpr int16_t kWaitText = 31;

constexpr int16_t kMaxPixelsPerDraw = 16;

class CTimeWindow : public CObject {
    DECLARE_CLASS_INFO(CTimeWindow)
public:
    // `model` holds the running model's animation switch and step, which the speed
    // buttons read and write.
    virtual void ITimeWindow(CWorkSht* worksheet, RunSetupValues* model);
    void Dispose() override;

    virtual void SetNumSteps(int32_t steps);
    virtual void SetSimNumber(int32_t run);
    // An empty current time leaves its item as it is.
    virtual void SetTimeText(ConstStr255Param timeLeft, ConstStr255Param currentTime);
    // Status text `index` of list 500 in place of the time left.
    virtual void SetText(int16_t index);
    virtual void EnablePauseButton();
    virtual void EnableResumeButton();
    virtual void EnableFasterButton();
    virtual void GrayFasterButton(Boolean gray);
    virtual void GraySlowerButton(Boolean gray);
    virtual void SlowButtonClicked();
    virtual void FastButtonClicked();

    // The program goes to the background and comes back: the window hides meanwhile.
    virtual void Suspend();
    virtual void Resume();

    // An event of the application's loop; true when it was this window's. A click on a
    // button sends the button's command to the application.
    virtual Boolean DoDialogEvent(const EventRecord* event);
    // The command a button sends now (0 for items that are no button).
    int32_t ItemCommand(int16_t item) const;

    DialogPtr dialog;
    CWorkSht* worksheet;
    RunSetupValues* model;
    int32_t pauseCommand;    // of item 8
    int32_t fasterCommand;   // of item 9

private:
    Boolean AnimationOff() const;
    void SetItemText(int16_t item, ConstStr255Param text);
    void SetButton(int16_t item, int16_t title, int32_t* command, int32_t value);
    void HiliteItem(int16_t item, Boolean active);
    void SpeedChanged();
};

extern CTimeWindow* timeWindow;
