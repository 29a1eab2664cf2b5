// model/blocks/AfterCodeEnds.cpp
#include "model/blocks/AfterCodeEnds.h"

#include "model/blocks/AbortPoll.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocktypes/RunFlags.h"
#include "shell/ErrorState.h"

namespace {

WaitingRequest sWaiting;

}  // namespace

bool CodeUnderWay() { return gSimulation || DebuggerWaitDepth() > 0; }

void WaitForCodeToEnd(AfterCodeEnds what, CObject* document) {
    sWaiting = {what, document};
    gCommandPeriod = true;
}

void DropWhatWaitsForCodeToEnd() { sWaiting = {}; }

void ForgetDocumentThatWaits(CObject* document) {
    if (document != nullptr && sWaiting.document == document) sWaiting = {};
}

WaitingRequest TakeWhatWaitsForCodeToEnd() {
    if (sWaiting.what == AfterCodeEnds::kNothing || CodeUnderWay() || gInBlock) return {};
    const WaitingRequest taken = sWaiting;
    sWaiting = {};
    return taken;
}
