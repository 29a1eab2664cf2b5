// testsupport/MachineErrors.h
#pragma once
// The run-time errors the machine reports while a test runs, kept for the test to read
// instead of shown.
#include <cstdint>
#include <string>

#include "machine/Machine.h"

namespace testsupport {

struct ReportedErrors {
    int count = 0;          // how many were reported
    int16_t number = -1;    // the last one's number; -1 before any
    std::string text;       // the last one's text
};
inline ReportedErrors gReported;

inline void KeepReportedError(int16_t number, const char* text) {
    ++gReported.count;
    gReported.number = number;
    gReported.text = text ? text : "";
}

// From now on the machine's reports go to gReported, which starts empty; a test gives
// the reporter back with machine::SetErrorReporter(nullptr).
inline void CaptureMachineErrors() {
    gReported = {};
    machine::SetErrorReporter(KeepReportedError);
}

}  // namespace testsupport
