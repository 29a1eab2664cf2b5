// bench/bench_tank_debugging.cpp
// The tank model of the sample library with every block type compiled with debugging,
// against the same model compiled without: the debugger's call before every statement
// records the last point and looks for a breakpoint. The debugged model runs with no
// breakpoint, with one on a line the run never reaches, and with one on a line of the
// tank's simulate handler that every step passes, whose condition is always false. A
// plain timing tool; run it by hand:
//   bench_tank_debugging [steps] [rounds] [interpreted|translated] [way]
// Each way is run interpreted and translated to host code (or only the one named, and
// only way number `way` of the table's four, for a profiler), the ways taking turns in every round on one processor, so that a machine
// busy with other work weighs on all of them alike. The table gives the processor time of
// each way, least and median over the rounds, and its ratio to the plain model's.
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramSeams.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"

namespace {

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Lines of the tank's source (Tank.vorl), found by their text so that an edit of the source
// cannot move a breakpoint elsewhere: an error in its checkdata handler, which the run never
// reaches, and the first statement of its simulate handler.
int32_t gNeverReachedLine = 0;
int32_t gEveryStepLine = 0;

// The line (from 1) of the source's first line holding `text` after one holding `after`; 0
// where there is none.
int32_t LineOf(const std::string& source, const char* after, const char* text) {
    std::istringstream in(source);
    std::string line;
    bool past = false;
    for (int32_t n = 1; std::getline(in, line); ++n) {
        if (!past) past = line.find(after) != std::string::npos;
        else if (line.find(text) != std::string::npos) return n;
    }
    return 0;
}

bool FindLines() {
    std::ifstream file(KORVAN_SOURCE_DIR "/examples/libraries/Sample/Tank.vorl");
    std::ostringstream source;
    source << file.rdbuf();
    gNeverReachedLine = LineOf(source.str(), "on checkdata", "userError(");
    gEveryStepLine = LineOf(source.str(), "on simulate", "inflow = InflowIn;");
    if (gNeverReachedLine > 0 && gEveryStepLine > 0) return true;
    std::fprintf(stderr, "bench_tank_debugging: the tank's source does not hold the lines the breakpoints go on\n");
    return false;
}

enum class Breakpoint { None, NeverReached, FalseCondition };

struct Way {
    const char* name;
    bool debugging;
    Breakpoint breakpoint;
};
const Way kWays[] = {
    {"plain", false, Breakpoint::None},
    {"debug", true, Breakpoint::None},
    {"debug + breakpoint not reached", true, Breakpoint::NeverReached},
    {"debug + breakpoint, false condition", true, Breakpoint::FalseCondition},
};
constexpr int kWayCount = sizeof(kWays) / sizeof(kWays[0]);

void SetBreakpoint(CBreakPointList& list, CWorkSht* ws, Breakpoint which) {
    const CBlock* tank = sample::FindBlock(ws, sample::kTank);
    if (which == Breakpoint::NeverReached) {
        list.AppendBreakpoint(tank->globalIndex, gNeverReachedLine, 0);
        return;
    }
    // CurrentTime < -1
    Handle h = list.AppendBreakpoint(tank->globalIndex, gEveryStepLine, 0);
    (*h)[breakpoint::kLeft] = 11;
    std::memcpy(*h + breakpoint::kLeft + 1, "CURRENTTIME", 11);
    (*h)[breakpoint::kCompare] = breakpoint::kLess;
    (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
    (*h)[breakpoint::kRightLiteral] = 2;
    std::memcpy(*h + breakpoint::kRightLiteral + 1, "-1", 2);
}

// The processor seconds of a run of `steps` steps of the tank model, the way `way` has it,
// interpreted or translated; negative when the run cannot be made or the library's code
// did not call the debugger as its way expects.
double TimeRun(const std::string& build, const Way& way, bool translated, int32_t steps) {
    const std::string path = build + (way.debugging ? "/SampleDebugging.lik" : "/Sample.lik");
    if (sample::OpenSampleLibrary(path) == nullptr) {
        std::fprintf(stderr, "bench_tank_debugging: cannot open %s\n", path.c_str());
        return -1;
    }
    CWorkSht* ws = sample::BuildTankModel({});
    if (ws == nullptr) return -1;
    gActiveModelWorkSht = ws;
    const std::shared_ptr<CBreakPointList> list = NewModelBreakpoints();
    if (way.breakpoint != Breakpoint::None) SetBreakpoint(*list, ws, way.breakpoint);
    SetActiveModelBreakpoints(list);
    gReportTraceSettings = ReportTraceSettings{};
    RunSetupValues setup = sample::TankRunSetup();
    setup.numSteps = steps;
    setup.endTime = setup.startTime + setup.deltaTime * (steps - 1);
    gDebuggerLastBlock = nullptr;
    machine::Machine::Get().SetTranslating(translated);
    const double b0 = ThreadSeconds();
    const Boolean failed = RunSimulation(ws, setup);
    double seconds = ThreadSeconds() - b0;
    if (failed || gRunAlerts[0] != 0) {
        std::fprintf(stderr, "bench_tank_debugging: the run stopped (alert %d)\n", gRunAlerts[0]);
        seconds = -1;
    } else if ((gDebuggerLastBlock != nullptr) != way.debugging) {
        std::fprintf(stderr, "bench_tank_debugging: the libraries are not compiled as expected\n");
        seconds = -1;
    }
    SetActiveModelBreakpoints(nullptr);
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    sample::CloseLibraries();
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr || !FindLines()) return 1;
    const int32_t steps = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const std::string only = argc > 3 ? argv[3] : "";
    const int onlyWay = argc > 4 ? std::atoi(argv[4]) : -1;
    if (steps < 1 || rounds < 1 || onlyWay >= kWayCount) return 1;
    // One processor for every run: no run pays for moving between processors.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);

    std::vector<double> times[2][kWayCount];
    for (int r = 0; r < rounds; ++r)
        for (const bool translated : {true, false}) {
            if (!only.empty() && only != (translated ? "translated" : "interpreted")) continue;
            for (int w = 0; w < kWayCount; ++w) {
                if (onlyWay >= 0 && w != onlyWay) continue;
                const double s = TimeRun(build, kWays[w], translated, steps);
                if (s < 0) return 1;
                times[translated][w].push_back(s);
            }
        }
    std::printf("tank model, %d steps, %d rounds: processor seconds, least and median\n", steps, rounds);
    for (const bool translated : {true, false}) {
        const std::vector<double>& plain = times[translated][0];
        const double plainLeast = plain.empty() ? 0 : *std::min_element(plain.begin(), plain.end());
        const double plainMedian = plain.empty() ? 0 : Median(plain);
        for (int w = 0; w < kWayCount; ++w) {
            const std::vector<double>& t = times[translated][w];
            if (t.empty()) continue;
            const double least = *std::min_element(t.begin(), t.end()), median = Median(t);
            std::printf("%-12s %-36s least %.3f s", translated ? "translated" : "interpreted", kWays[w].name, least);
            if (plainLeast > 0) std::printf(" (%.2f times)", least / plainLeast);
            std::printf("  median %.3f s", median);
            if (plainMedian > 0) std::printf(" (%.2f times)", median / plainMedian);
            std::printf("\n");
        }
    }
    return 0;
}
