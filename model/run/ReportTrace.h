// model/run/ReportTrace.h
#pragma once
// The report and trace text files of a simulation: created when it starts, a header for
// every run and a line for every step of the trace, closed when it ends.
#include <cstdio>
#include <string>

#include "toolbox/MacTypes.h"

class CList;
class CWorkSht;
class CWorkShtObj;

// The model's report and trace settings for the next simulation.
struct ReportTraceSettings {
    Boolean reportOn = false;
    Boolean traceOn = false;
    uint8_t reportType = 0;
    std::string reportPath;   // the file written last, empty when none
    std::string tracePath;
};
extern ReportTraceSettings gReportTraceSettings;

// Where the report and trace files go is asked of the application
// (RunWindowApplication::ChooseReportFile). Each is written under a scratch name beside
// it and takes its name when it is whole, so that the last report stays until then.
// The moment written into run headers, in seconds since 1904; null for the clock.
using ClockProc = uint32_t (*)();
extern ClockProc gReportClock;
// Set to 1 for the first block reported of each type.
extern int32_t gReportOrderFlag;

// The open file behind a report or trace file number; null when none.
std::FILE* ReportTraceFile(double refNum);
// Removes the report and trace files still being written (their hidden temporary names).
// Safe in a signal handler: the program ending at once leaves nothing half-written.
void UnlinkUnfinishedReportFiles();

void ReportTraceOpen();
void ReportTraceClose();
// The headers of a run, at its start, to the open files.
void WriteRunHeaders();
// The trace line of a step other than step 0. Inline: a run asks at every step, and
// mostly without a trace.
void WriteTraceStepLine();
inline void WriteTraceStep() {
    if (gReportTraceSettings.traceOn) [[unlikely]]
        WriteTraceStepLine();
}
// BLOCKREPORT to the blocks of the model's global block array that are marked for the
// report and not reported yet in this run, type by type in the order of the block-type
// names, then those whose type has no type string; `current` names the block being
// called. A block whose type string is not in the table is not reported.
void SendReports(CWorkSht* ws, CWorkShtObj** current);

// Marks for the report and the trace, on the selected objects or on every object of one
// worksheet (the blocks inside a hierarchical block are marked from its own window).
void ReportAddSelected(CWorkSht* ws);
void ReportRemoveSelected(CWorkSht* ws);
void ReportAddAll(CWorkSht* ws);
void ReportRemoveAll(CWorkSht* ws);
void TraceAddSelected(CWorkSht* ws);
void TraceRemoveSelected(CWorkSht* ws);
void TraceAddAll(CWorkSht* ws);
void TraceRemoveAll(CWorkSht* ws);
