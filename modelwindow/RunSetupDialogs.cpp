// modelwindow/RunSetupDialogs.cpp
#include "modelwindow/RunSetupDialogs.h"

namespace {
// The cancelling default, current at the start and after a reset, so sDialogs is never null.
RunSetupDialogs sNone;
RunSetupDialogs* sDialogs = &sNone;
}  // namespace

RunSetupDialogs& TheRunSetupDialogs() { return *sDialogs; }
void SetRunSetupDialogs(RunSetupDialogs& dialogs) { sDialogs = &dialogs; }
void ResetRunSetupDialogs() { sDialogs = &sNone; }
