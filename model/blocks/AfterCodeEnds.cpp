// model/blocks/AfterCodeEnds.cpp
#include "model/blocks/AfterCodeEnds.h"

#include "model/blocks/AbortPoll.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/RunFlags.h"
#include "shell/ErrorState.h"

namespace {

// Holds one request at a time: a later one replaces it.
WaitingRequest sWaiting;
bool sWithoutAsking = false;
int sStatementsRunning = 0;

}  // namespace

bool CodeUnderWay() { return gSimulation || DebuggerWaitDepth() > 0; }

void WaitForCodeToEnd(AfterCodeEnds what, CObject* document, bool askUser) {
    sWaiting = {what, document};
    // Once a request forbids the question, a later one that allows it doesn't bring it back.
    sWithoutAsking = sWithoutAsking || !askUser;
    // Sends the next full poll into AbortAlert, which stops the code or asks the user.
    gCommandPeriod = true;
}

bool StopWithoutAsking() { return sWithoutAsking && sWaiting.what != AfterCodeEnds::kNothing; }

void DropWhatWaitsForCodeToEnd() {
    sWaiting = {};
    sWithoutAsking = false;
}

// A count rather than a flag, so that an inner run's end leaves the outer one under way.
StatementsRun::StatementsRun() { ++sStatementsRunning; }
StatementsRun::~StatementsRun() { --sStatementsRunning; }
bool StatementsUnderWay() { return sStatementsRunning > 0; }

void ForgetDocumentThatWaits(CObject* document) {
    if (document != nullptr && sWaiting.document == document) sWaiting = {};
}

WaitingRequest TakeWhatWaitsForCodeToEnd() {
    // While code still runs the request stays held, for a later call to take.
    if (sWaiting.what == AfterCodeEnds::kNothing || CodeUnderWay() || gInBlock) return {};
    const WaitingRequest taken = sWaiting;
    sWaiting = {};
    sWithoutAsking = false;
    return taken;
}
