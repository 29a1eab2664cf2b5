// examples/tests/TankModelTest.cpp
// The tank model made of the sample library's compiled block types, run end to end: its
// final values and report against the tank computed here; a block type rebuilt in the
// library taken up by name; blocks whose library is missing left unbound, never a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devtools/compiler/Prototypes.h"
#include "examples/SampleModels.h"
#include "model/blocks/BlockBinding.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/ErrorReporter.h"
#include "runtime/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "runtime/random/RandomDistributions.h"
#include "runtime/random/RandomGenerator.h"
#include "shell/ResourceSwap.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/memory/Memory.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

std::string gReportFile;

// The sample library copied into a scratch folder, open, with the program's resources,
// the jump tables and the run-time error alert; a report file chosen without a dialog.
class TankModel : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);   // the run's status window
        InitGlobals();
        BindJumpTables();
        InstallRuntimeErrorReporting();
        char dir[] = "/tmp/korvan-sample-XXXXXX";
        folder_ = mkdtemp(dir);
        library_ = folder_ + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library_);
        ASSERT_NE(sample::OpenSampleLibrary(library_), nullptr);
        gReportFile = folder_ + "/Report.txt";
        gChooseReportFile = [](const char*, const char*) { return gReportFile; };
        gReportClock = [] { return 3786912000u; };   // 1 January 2024, 00:00
        gReportTraceSettings = ReportTraceSettings{};
        gReportTraceSettings.reportOn = true;
    }
    void TearDown() override {
        if (ws_ != nullptr) ws_->Dispose();
        gActiveModelWorkSht = nullptr;
        sample::CloseLibraries();
        SetBindingHooks({});
        stopLink = false;
        gChooseReportFile = nullptr;
        gReportClock = nullptr;
        std::filesystem::remove_all(folder_);
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    void Build(const sample::TankParameters& p = {}) {
        ws_ = sample::BuildTankModel(p);
        ASSERT_NE(ws_, nullptr);
        gActiveModelWorkSht = ws_;
    }
    double Shown(const char* label) { return sample::StaticReal(sample::FindBlock(ws_, label), sample::kShownValue); }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every alert shown, by its text, for a failure message.
    static std::string Alerts() {
        std::string out;
        for (const dialogs::AlertShown& a : dialogs::AlertLog()) {
            out += "[alert " + std::to_string(a.alert.alertID);
            for (const dialogs::AlertItem& item : a.alert.items) out += " " + item.text;
            out += "]";
        }
        return out;
    }

    std::string folder_, library_;
    CWorkSht* ws_ = nullptr;
};

// The tank as the blocks define it, step by step: the inflow is the constant plus one
// uniform draw per step from the run's seed; the outflow asked for is given unless the
// tank would run dry; Euler's rule for the level; the drained volume by the trapezoid
// rule (the input before the first step counts as 0) or Euler's rule.
struct Expected {
    double level = 0, drained = 0, alarm = 0, lastOutflow = 0;
};
Expected ComputeTank(const sample::TankParameters& p, const RunSetupValues& s) {
    runtime::SetRandomState(static_cast<uint32_t>(s.randomSeed));
    Expected e;
    double level = p.initialLevel, previous = 0.0;
    const double dt = s.deltaTime, demand = p.demandRate * p.demandFactor;
    for (int32_t step = 0; step < s.numSteps; ++step) {
        const double inflow = p.inflowBase + runtime::RandomCalculate(runtime::kUniform, p.randomMin, p.randomMax, 0.0);
        double outflow = demand;
        if (outflow * dt > level + inflow * dt) outflow = level / dt + inflow;
        level += (inflow - outflow) * dt;
        e.drained += p.trapezoid ? (outflow + previous) * dt * 0.5 : outflow * dt;
        previous = outflow;
        e.lastOutflow = outflow;
    }
    e.level = level;
    e.alarm = level > p.alarmLevel ? 1.0 : 0.0;
    return e;
}

TEST_F(TankModel, FinalValuesAndReportMatchTheTankComputedHere) {
    struct Case {
        const char* what;
        sample::TankParameters p;
    };
    sample::TankParameters rising, draining;
    draining.demandFactor = 6.0;   // asks 2.4 against 1.5 on average: the tank runs dry
    draining.trapezoid = false;
    const Case cases[] = {{"rising, trapezoid rule", rising}, {"running dry, Euler's rule", draining}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.p);
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_FALSE(RunSimulation(ws_, setup));
        EXPECT_EQ(gRunAlerts[0], 0);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
        const Expected e = ComputeTank(c.p, setup);
        // Each step adds the same products in the same order: equal up to rounding.
        EXPECT_NEAR(sample::StaticReal(sample::FindBlock(ws_, sample::kTank), sample::kTankLevel), e.level, 1e-9);
        EXPECT_NEAR(Shown(sample::kLevelDisplay), e.level, 1e-9);
        EXPECT_NEAR(Shown(sample::kDrainedDisplay), e.drained, 1e-9);
        EXPECT_EQ(Shown(sample::kAlarmDisplay), e.alarm);
        // Volume is kept: what is in the tank is what came in less what was drained
        // (the trapezoid rule differs from the Euler sum by half the last step's flow).
        const double euler = c.p.trapezoid ? e.drained + e.lastOutflow * setup.deltaTime * 0.5 : e.drained;
        double cameIn = 0;
        runtime::SetRandomState(static_cast<uint32_t>(setup.randomSeed));
        for (int32_t k = 0; k < setup.numSteps; ++k)
            cameIn += (c.p.inflowBase + runtime::RandomCalculate(runtime::kUniform, 0, 1, 0)) * setup.deltaTime;
        EXPECT_NEAR(c.p.initialLevel + cameIn - euler, e.level, 1e-9);

        // The report: the run's header, then one line per display: its title, a tab, the
        // value with 12 significant digits.
        const std::string report = ReadAll(gReportFile);
        const std::string head = "Report - 1/1/2024 12:00:00 AM\r\nRun 0\r\r\n";
        ASSERT_EQ(report.substr(0, head.size()), head) << report;
        std::map<std::string, double> rows;
        std::istringstream lines(report.substr(head.size()));
        for (std::string line; std::getline(lines, line);) {
            ASSERT_EQ(line.back(), '\r') << report;
            const size_t tab = line.find('\t');
            ASSERT_NE(tab, std::string::npos) << report;
            rows[line.substr(0, tab)] = std::strtod(line.c_str() + tab + 1, nullptr);
        }
        const std::map<std::string, double> expected = {{"Level", e.level}, {"Drained", e.drained}, {"Alarm", e.alarm}};
        ASSERT_EQ(rows.size(), expected.size()) << report;
        for (const auto& [title, value] : expected) {
            SCOPED_TRACE(title);
            ASSERT_EQ(rows.count(title), 1u) << report;
            EXPECT_NEAR(rows[title], value, 1e-10 * (1 + std::fabs(value)));
        }
        ws_->Dispose();
        ws_ = nullptr;
    }
}

TEST_F(TankModel, AConstantInflowFillsTheTankLinearly) {
    sample::TankParameters p;
    p.inflowBase = 2.0;
    p.randomMin = p.randomMax = 0.0;   // no random part
    p.capacity = 60.0;
    Build(p);
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    // 101 steps of 0.5 at a net 0.8: 10 + 40.4, below the capacity; nothing spilled.
    CBlock* tank = sample::FindBlock(ws_, sample::kTank);
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankLevel), 50.4, 1e-9);
    EXPECT_EQ(sample::StaticReal(tank, sample::kTankSpilled), 0.0);
    // Longer, the capacity is reached and the rest spills over.
    setup.numSteps = 201;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankLevel), 60.0, 1e-9);
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankSpilled), 10.0 + 0.8 * 0.5 * 201 - 60.0, 1e-9);
}

// A block type rebuilt in the library from changed source is what the next model bound
// by name runs.
TEST_F(TankModel, ABlockTypeRebuiltInTheLibraryIsTakenUpByName) {
    sample::TankParameters p;
    p.randomMin = p.randomMax = 0.0;
    p.demandFactor = 0.0;
    Build(p);
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_NEAR(Shown(sample::kLevelDisplay), 10.0 + 1.0 * 0.5 * 101, 1e-9);
    ws_->Dispose();
    ws_ = nullptr;
    sample::CloseLibraries();

    // The constant now puts out twice its value.
    vorlc::BlockTypeFiles files;
    files.libraryPath = library_;
    files.blockName = "Constant";
    files.source = "on initsim { ValueOut = 2 * ConstantValue; }\ron simulate { ValueOut = 2 * ConstantValue; }\r";
    files.connectors = {"ValueOut"};
    vorlc::DialogItem value;
    ASSERT_TRUE(vorlc::ParseDialogItem("number:ConstantValue:Constant value", value));
    files.items = {value};
    Handle saved = vorl::gPrototypeTable;
    vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    EXPECT_EQ(vorlc::CompileIntoLibrary(files), "");
    DisposeHandle(vorl::gPrototypeTable);
    vorl::gPrototypeTable = saved;

    ASSERT_NE(sample::OpenSampleLibrary(library_), nullptr);
    Build(p);
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_NEAR(Shown(sample::kLevelDisplay), 10.0 + 2.0 * 0.5 * 101, 1e-9);
}

// Blocks whose block types no open library has: the user is asked for a library once;
// answered with the sample library they bind, cancelled they stay unbound and the run
// stops with the alert for blocks without code.
TEST_F(TankModel, BlocksOfAMissingLibraryAskForASubstitute) {
    sample::CloseLibraries();
    static std::string substitute;
    static std::vector<std::string> asked;
    struct Case {
        const char* what;
        bool answer;
    };
    for (const Case c : {Case{"cancelled", false}, Case{"answered", true}}) {
        SCOPED_TRACE(c.what);
        asked.clear();
        substitute = c.answer ? library_ : std::string();
        stopLink = false;
        BindingHooks hooks;
        hooks.OpenLibraryForBlock = [](ConstStr255Param name) -> CLibrary* {
            asked.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
            return substitute.empty() ? nullptr : sample::OpenSampleLibrary(substitute);
        };
        SetBindingHooks(hooks);
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        gActiveModelWorkSht = ws_;
        // Two blocks that name their block types only, as a model read from a file does.
        std::vector<CBlock*> blocks;
        for (const char* type : {"Constant", "Display"}) {
            CBlock* b = new CBlock;
            b->IBlock(nullptr, ws_, Point{10, static_cast<int16_t>(10 + 60 * blocks.size())});
            b->blockTypeName[0] = static_cast<unsigned char>(std::strlen(type));
            std::memcpy(b->blockTypeName + 1, type, b->blockTypeName[0]);
            b->libIndex = 0;
            b->PutInBlockLists(false);
            blocks.push_back(b);
        }
        std::vector<std::string> unbound;
        for (CBlock* b : blocks)
            if (!b->LinkModVocab()) unbound.emplace_back(reinterpret_cast<char*>(b->blockTypeName + 1), b->blockTypeName[0]);
        // Asked once: a cancelled question is not asked again for the same model.
        EXPECT_EQ(asked, std::vector<std::string>{"Constant"});
        if (c.answer) {
            EXPECT_TRUE(unbound.empty());
            EXPECT_NE(blocks[1]->itsVocab, nullptr);
        } else {
            EXPECT_EQ(unbound, (std::vector<std::string>{"Constant", "Display"}));
            RunSetupValues setup = sample::TankRunSetup();
            dialogs::ClearAlertLog();
            gRunAlerts[0] = 0;
            EXPECT_TRUE(RunSimulation(ws_, setup));
            EXPECT_EQ(gRunAlerts[0], kRunErrNoCode);
        }
        ws_->Dispose();
        ws_ = nullptr;
        sample::CloseLibraries();
    }
}

}  // namespace
