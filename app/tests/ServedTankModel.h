// app/tests/ServedTankModel.h
#pragma once
// For tests that drive the program from other processes over a private session bus: the
// sample tank model read into a started program (which serves the bus) and made the
// active model, with its tank block and that block's number among the model's blocks at
// hand; and an outside process run to its end while the program serves the bus.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/UrgentChores.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/links/DDELinks.h"
#include "testsupport/OutsideProgram.h"
#include "testsupport/TempPath.h"

class ServedTankModel {
public:
    ServedTankModel() : program_(Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR))) {
        if (program_ == nullptr) return;
        sample::OpenSampleLibrary(BuiltProgramFolder(KORVAN_BUILD_DIR) + "/Sample.lik");
        worksheet = ReadModelFile(Path(), &doc_);
        if (worksheet == nullptr) return;
        gActiveModelWorkSht = worksheet;
        tank = sample::FindBlock(worksheet, "Tank");
        for (int32_t i = 1; i <= worksheet->globalBlocks->GetNumItems(); ++i)
            if (worksheet->globalBlocks->NthItem(i) == static_cast<void*>(tank)) tankNumber = i - 1;
    }
    ~ServedTankModel() {
        gActiveModelWorkSht = nullptr;
        if (worksheet != nullptr) worksheet->Dispose();
        sample::CloseLibraries();
    }
    ServedTankModel(const ServedTankModel&) = delete;
    ServedTankModel& operator=(const ServedTankModel&) = delete;

    bool Ready() const { return tank != nullptr && tankNumber >= 0; }
    static std::string Path() { return std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok"; }
    // A value item of the tank as the link interface names it ("InitialLevel:#6:0:0").
    std::string TankItem(const std::string& name) const { return name + ":#" + std::to_string(tankNumber) + ":0:0"; }

    CWorkSht* worksheet = nullptr;
    CBlock* tank = nullptr;
    int32_t tankNumber = -1;   // counted from 0

private:
    std::unique_ptr<Program> program_;
    ModelDocument doc_;
};

// What an outside process wrote (trailing line ends and spaces cut) and its exit status:
// "not started", or "timed out" when it had to be killed, with status -1.
struct OutsideOutcome {
    std::string output;
    int status = -1;
};

// Runs argv to its end, for at most `seconds`, while this program serves the bus and does
// the chores the served calls left.
inline OutsideOutcome RunWhileServing(const testsupport::TempFolder& folder, std::vector<std::string> argv,
                                      int seconds = 20) {
    const std::string out = folder.Path("outside.txt");
    const pid_t pid = testsupport::StartOutside(std::move(argv), out);
    OutsideOutcome o;
    if (pid < 0) {
        o.output = "not started";
        return o;
    }
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            o.output = "timed out";
            return o;
        }
        runtime::ServeLinks(10);
        PerformUrgentChores();
    }
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    o.output = text.str();
    while (!o.output.empty() && (o.output.back() == '\n' || o.output.back() == ' ')) o.output.pop_back();
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return o;
}
