// model/run/RunSetupEdit.h
#pragma once
// The editing behind the run setup dialog, apart from its views: the working copies of a
// model's run parameters, the texts of the dialog's fields, switching the steps field
// between a count and a step size, the checks made on confirming, and writing the
// result into the document record and the globals record. The dialog moves texts
// between its fields and a RunSetupTexts; everything else happens here.
#include <string>

#include "model/run/SimOrder.h"
#include "toolbox/MacTypes.h"

struct ModelDocRecord;

// Error messages of the dialog (the program's error list).
enum : int16_t {
    kRunSetupBadTimes = 64,       // start or end time missing, infinite or not a number
    kRunSetupTooFewSteps = 65,
    kRunSetupBadRuns = 66,
    kRunSetupEndNotAfterStart = 67,
    kRunSetupTooManySteps = 68,
    kRunSetupBadSeed = 69,           // a seed that is not a whole number
    kRunSetupBadStepSize = 93,       // also a step size that is not a number
    kRunSetupStepSizeTooSmall = 104,
    kRunSetupLeavingCustomOrder = 227,   // a warning: the choice is taken
};

// Step modes as the document stores them; the simulation orders are SimOrder.h's.
enum : int16_t { kStepManual = 0, kStepFast = 20, kStepSlow = 100 };

constexpr int32_t kMaxRunSteps = 2000000000;
constexpr int32_t kMaxRuns = 32767;
// Characters a number field holds when its text is formatted.
constexpr int16_t kRunSetupFieldWidth = 12;

// The field whose text a failed check selects.
enum class RunSetupField { none, startTime, endTime, steps, runs, seed };

// What the dialog's fields show; the tab-2 copies of start, end and runs are the
// dialog's concern (it keeps them equal to these).
struct RunSetupTexts {
    std::string startTime, endTime, steps, seed, runs, comments;
    std::string hoursInADay, daysInAWeek, daysInAMonth, daysInAYear, lastSeed;
    uint8_t timeUnits = 1;
    Boolean modernRandom = true;
    Boolean antithetic = false;
};

struct RunSetupEdit {
    double deltaTime = 1.0, startTime = 0.0, endTime = 10.0;
    int32_t numSteps = 11, numSims = 1, stepMode = kStepFast, randomSeed = 0, simOrder = kOrderFlow;
    int32_t hoursInADay = 24, daysInAWeek = 7, daysInAMonth = 30, daysInAYear = 360;
    uint8_t enterDeltaTime = 1;
    Boolean orderChanged = false;
    std::string comments;
    uint8_t timeUnits = 1;

    // The working copies and the texts from the document.
    void Show(const ModelDocRecord& doc, RunSetupTexts& texts);
    // Commands 12 and 13: the steps field takes the step size or the number of steps.
    // Answers the error reported (0 when none); on an error the choice stays as it was.
    int16_t SwitchToStepSize(RunSetupTexts& texts);
    int16_t SwitchToSteps(RunSetupTexts& texts);
    // Commands 14 to 16 and 17 to 19. Choosing an order answers 227 when it leaves the
    // custom order (a warning; the order is taken all the same).
    void ChooseStepMode(int32_t mode) { stepMode = mode; }
    int16_t ChooseOrder(int32_t order);
    // OK and Run Now: reads the texts, checks them and on success writes the document
    // and the globals and marks nothing (the dialog sets the changed flag). Answers the
    // error reported, 0 on success; `select` names the field to select after an error.
    // enterDeltaTime reaches the document before any check.
    int16_t Confirm(RunSetupTexts& texts, ModelDocRecord& doc, RunSetupField* select);
    // Writes the working copies into the document and the predefined globals.
    void Save(const RunSetupTexts& texts, ModelDocRecord& doc) const;
};

// The text a real takes in a number field of the dialog (empty for NoValue).
std::string RunSetupNumberText(double value);
