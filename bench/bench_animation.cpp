// bench/bench_animation.cpp
// What animation costs while it is off: pairs of wired blocks run for many steps, once
// with block code that only computes and once with the same code that also shows, moves,
// reshapes and flies its animation object every step, both with the model's animation
// off. A plain timing tool; run it by hand: bench_animation [steps] [pairs].
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

// Every variant does this same work, so the differences between them come from the calls that
// Source adds.
const char* const kWork =
    "    x = x * 0.999 + sqrt(CURRENTTIME + 1.0);\r"
    "    y = y + sin(x) * cos(x);\r";

// The values serve as indexes: kVariantNames, and main's types, sheets and best, all follow this
// order. kNone must stay first, since main takes entry 0 as the base of its percentages, and
// kVariants last, since it is the count.
enum Calls { kNone, kFlight, kAnimation, kMath, kVariants };
const char* const kVariantNames[kVariants] = {"without animation calls", "with AnimationBlockToBlock",
                                              "with 6 animation calls", "with 6 max2 calls instead"};

// Writes the block's program: initsim sets the start values, and simulate does the common work
// followed by the calls of the chosen variant. kNone adds nothing.
std::string Source(Calls calls) {
    std::string s = "real x, y;\ron initsim\r{\r    x = 1; y = 0;\r}\ron simulate\r{\r";
    s += kWork;
    if (calls == kFlight) s += "    AnimationBlockToBlock(1, myBlockNumber(), 0, myBlockNumber() + 1, 0, 0.0);\r";
    if (calls == kAnimation)
        s += "    animationRectangle(1);\r"
             "    animationColor(1, 0, 65535, 65535, 1);\r"
             "    animationShow(1);\r"
             "    animationMoveTo(1, 3, 0, 0);\r"
             "    animationLevel(1, 0.5);\r"
             "    AnimationBlockToBlock(1, 0, 0, 1, 0, 0.0);\r";
    if (calls == kMath)   // the same number of system calls that do next to nothing
        s += "    y = y + max2(0, 1) + max2(0, 1) + max2(0, 1) + max2(0, 1) + max2(0, 1) + max2(0, 1);\r";
    return s + "}\r";
}

// Compiles a block type with one output connector and gives its icon one animation object.
bool MakeType(const std::string& library, const std::string& name, const std::string& source,
              const std::vector<std::string>& connectors) {
    // Works in two stages: the compiler writes the type into the library file, then the file is
    // opened again to add the animation object and set the flag for it. Every type gets the
    // object, Plain and Sink too, so that the types differ in their code and connectors but not in
    // their icons' animation.
    vorlc::BlockTypeFiles files;
    files.libraryPath = library;
    files.blockName = name;
    files.source = source;
    files.sourceName = name + ".vorl";
    files.iconText = name;
    files.connectors = connectors;
    const std::string error = vorlc::CompileIntoLibrary(files);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_animation: %s\n", error.c_str());
        return false;
    }
    CDrawList* icon = new CDrawList;
    icon->IDrawList(nullptr, nullptr, nullptr, false);
    auto* a = static_cast<CDrawAnimation*>(icon->MakeObject(kDrawAnimation));
    a->bounds = Rect{4, 4, 20, 20};
    // The number by which the block code names this object, as the first argument of its animation
    // calls.
    a->objNum = 1;
    icon->Append(a);
    // Starts empty and receives the list's objects in stored form, after which the list itself is
    // no longer needed.
    Handle mobj = NewHandle(0);
    icon->AppendObjHandle(mobj, true);
    icon->DisposeAll();
    const int16_t ref = OpenResFileAtPath(library, 3);
    if (ref == kResFileNotOpened) return false;
    // Makes the library the current file, which the calls below with "1" in their names search
    // alone, and to which AddResource adds.
    UseResFile(ref);
    Str255 pname;
    pname[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pname + 1, name.data(), name.size());
    Handle parm = Get1NamedResource('PARM', pname);
    if (parm == nullptr) return false;
    (*parm)[parm::kHasAnimation] = 1;
    // Marks the changed flag byte for writing; without it UpdateResFile would leave the old PARM
    // in the file.
    ChangedResource(parm);
    // From here the handle belongs to the resource file, so it must not be disposed of here;
    // closing the file releases it.
    AddResource(mobj, 'MOBJ', Unique1ID('MOBJ'), pname);
    UpdateResFile(ref);
    CloseResFile(ref);
    return true;
}

// Places one pair to a row, each sink right after its source; row k = 9 is at 20 + 450 = 470. The
// result is null when a block cannot be placed or wired.
CWorkSht* BuildPairs(const char* source, int pairs) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    for (int k = 0; k < pairs; ++k) {
        const auto v = static_cast<int16_t>(20 + 50 * k);
        CBlock* src = sample::PlaceBlock(ws, source, Point{v, 20}, ("src " + std::to_string(k)).c_str());
        CBlock* dst = sample::PlaceBlock(ws, "Sink", Point{v, 200}, ("dst " + std::to_string(k)).c_str());
        // Every type has a single connector, so both ends are number 0.
        if (src == nullptr || dst == nullptr || !sample::Connect(ws, src, 0, dst, 0)) return nullptr;
    }
    return ws;
}

// Times one whole run, its own setup included, and returns seconds, or -1 when the run failed or
// raised an alert. The sheet is the active model only while it runs.
double TimeRun(CWorkSht* ws, int32_t steps) {
    gActiveModelWorkSht = ws;
    RunSetupValues setup;
    setup.numSteps = steps;
    // Time starts at 0 and moves by 1, so 200,000 steps end at 199,999.
    setup.endTime = steps - 1;
    setup.deltaTime = 1.0;
    setup.randomSeed = 1234;
    setup.animationOn = false;
    const auto t0 = std::chrono::steady_clock::now();
    const Boolean failed = RunSimulation(ws, setup);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    gActiveModelWorkSht = nullptr;
    if (failed || gRunAlerts[0] != 0) {
        std::fprintf(stderr, "bench_animation: the run stopped (alert %d)\n", gRunAlerts[0]);
        return -1;
    }
    return secs;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr) return 1;
    const int32_t steps = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int pairs = argc > 2 ? std::atoi(argv[2]) : 10;
    // mkdtemp writes the final name over the X's, so this has to be a writable array; folder
    // points into it.
    char folderTemplate[] = "/tmp/bench-animation-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    // atoi gives 0 for text that is no number, so such arguments are refused here as well.
    if (folder == nullptr || steps < 1 || pairs < 1) return 1;
    const std::string lib = std::string(folder) + "/Bench.lik";
    const char* const types[kVariants] = {"Plain", "Flight", "Animated", "Math"};
    bool made = MakeType(lib, "Sink", "on simulate\r{\r}\r", {"ConIn"});
    for (int v = 0; v < kVariants && made; ++v) made = MakeType(lib, types[v], Source(Calls(v)), {"ConOut"});
    // Opened only when all the types are finished, because MakeType opens and closes the file
    // itself.
    made = made && sample::OpenSampleLibrary(lib) != nullptr;
    int status = made ? 0 : 1;
    // Starts as null pointers, so the cleanup can pass over sheets that were never built.
    CWorkSht* sheets[kVariants] = {};
    for (int v = 0; v < kVariants && status == 0; ++v)
        if ((sheets[v] = BuildPairs(types[v], pairs)) == nullptr) status = 1;
    // Alternating runs, the best of five each, so that the machine's noise cancels.
    double best[kVariants] = {1e9, 1e9, 1e9, 1e9};
    // Each round runs all four variants in turn, so a slow spell of the machine touches them alike
    // instead of falling on one.
    for (int round = 0; round < 5 && status == 0; ++round)
        for (int v = 0; v < kVariants && status == 0; ++v) {
            const double secs = TimeRun(sheets[v], steps);
            if (secs < 0) status = 1;
            best[v] = std::min(best[v], secs);
        }
    if (status == 0) {
        // Counts source blocks only, so the time of the empty sinks is part of each figure. With
        // 10 pairs and 200,000 steps there are 2 million block steps, and 0.4 s gives 200 ns.
        const double calls = static_cast<double>(steps) * pairs;
        std::printf("%d pairs, %d steps, animation off:\n", pairs, steps);
        for (int v = 0; v < kVariants; ++v)
            std::printf("  %-28s %.3f s, %6.1f ns per block step, %+6.1f %%\n", kVariantNames[v], best[v],
                        best[v] * 1e9 / calls, (best[v] / best[0] - 1) * 100);
    }
    // Reached after a failure too. The sheets go first, then the libraries their blocks came from,
    // and last the folder holding the library file.
    for (CWorkSht* ws : sheets)
        if (ws != nullptr) ws->Dispose();
    sample::CloseLibraries();
    std::filesystem::remove_all(folder);
    return status;
}
