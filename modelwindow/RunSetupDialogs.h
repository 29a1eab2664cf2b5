// modelwindow/RunSetupDialogs.h
#pragma once
// The run setup dialog of a model document, which the dialogs above the model window
// make. Without them (a program without dialogs) it is cancelled at once.
#include "toolbox/MacTypes.h"

class CWorkShtDoc;

// How the dialog closed.
constexpr int32_t kRunSetupClosedOK = 3;
constexpr int32_t kRunSetupClosedRunNow = 100;
constexpr int32_t kRunSetupClosedCancel = 101;

class RunSetupDialogs {
public:
    virtual ~RunSetupDialogs() = default;
    // Runs the dialog for `doc` (with its Run Now button when asked) and answers how it
    // closed; the running simulation is the caller's.
    virtual int32_t Open(CWorkShtDoc* doc, Boolean withRunNow) {
        (void)doc;
        (void)withRunNow;
        return kRunSetupClosedCancel;
    }
};

RunSetupDialogs& TheRunSetupDialogs();
void SetRunSetupDialogs(RunSetupDialogs& dialogs);
void ResetRunSetupDialogs();
