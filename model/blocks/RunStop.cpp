// model/blocks/RunStop.cpp
#include "model/blocks/RunStop.h"

namespace {

// Keeps the first stop reason of a simulation, where an empty string means none, and counts the
// simulations begun.
std::string sStoppedBy;
int sRunsBegun = 0;

}  // namespace

const std::string& RunStoppedBy() { return sStoppedBy; }

void NoteRunStopped(const std::string& text) {
    // "?" keeps a stop without text from looking like none.
    if (sStoppedBy.empty()) sStoppedBy = text.empty() ? std::string("?") : text;
}

void ClearRunStopped() {
    sStoppedBy.clear();
    ++sRunsBegun;
}

int RunsBegun() { return sRunsBegun; }
