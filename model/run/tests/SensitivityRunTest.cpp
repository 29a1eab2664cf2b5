// model/run/tests/SensitivityRunTest.cpp
// Sensitivity records applied by a multi-run simulation: each run's CHECKDATA sees the
// value of that run, seeded sequences repeat from one simulation to the next, and the
// model's switch suspends the records.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "model/blocks/SenseStuff.h"
#include "model/files/ModelFile.h"
#include "model/hblocks/CHBlock.h"
#include "model/run/SimOrder.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/run/RunLoop.h"
#include "blockcall/random/RandomGenerator.h"

namespace {

using namespace blocktest;

constexpr int kSensitivityRunSeenSlot = 200;
constexpr double kSeven = 7.0;

struct SensitivityRunSeen {
    CBlock* block;
    double value;
    int32_t run;
    double draw;   // the first draw of the run's SIMULATE steps
};
std::vector<SensitivityRunSeen> gSensitivityRunSeen;

// What a block does in CHECKDATA of run `atRun` besides recording: the user's stop, or a
// save of the model to `savePath`.
struct DuringTheRun {
    int32_t atRun = -1;
    bool stop = false;
    CWorkSht* save = nullptr;
    std::string savePath;
};
DuringTheRun gDuringTheRun;

// CHECKDATA records the parameter; SIMULATE draws from the model generator, as a block
// with random behaviour would.
void Record(CBlock* block, int32_t message) {
    if (message == CHECKDATA) {
        double v;
        std::memcpy(&v, block->BlockContext() + block->HeaderSize(), 8);
        gSensitivityRunSeen.push_back({block, v, globals.CURRENTSIM, -1.0});
        if (globals.CURRENTSIM != gDuringTheRun.atRun) return;
        if (gDuringTheRun.stop) globals.stopFlag = 1;
        if (gDuringTheRun.save != nullptr) WriteModelFile(gDuringTheRun.savePath, gDuringTheRun.save, ModelDocument{});
    } else {
        const double u = runtime::randomReal();
        for (SensitivityRunSeen& s : gSensitivityRunSeen)
            if (s.block == block && s.run == globals.CURRENTSIM && s.draw < 0) s.draw = u;
    }
}

class SensitivityRun : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kSensitivityRunSeenSlot, machine::RegisterHostCall(machine::Native<&Record>, "RecordSense"));
        gSensitivityRunSeen.clear();
        gDuringTheRun = DuringTheRun{};
        BlockTypeDescription s;
        s.name = "Param";
        s.items = {{5, 1, "V"}};
        s.code = RecordingCode(84, {CHECKDATA, SIMULATE}, kSensitivityRunSeenSlot);
        AddType(s);
        AddType({.name = "Holder", .icon = {0, 0, 30, 30}});
        Read();
        setup_.endTime = 3;
        setup_.numSteps = 3;
        setup_.numSims = 4;
        setup_.randomSeed = 0;   // every run its own seed from the clock
    }
    senseStuff StepRecord(CBlock* b) {
        senseStuff r = DefaultSenseStuff(0);
        r.senseItem = 1;
        r.senseDataOffset = b->HeaderSize();
        return r;
    }
    std::vector<double> Values(CBlock* b) {
        std::vector<double> v;
        for (const SensitivityRunSeen& s : gSensitivityRunSeen)
            if (s.block == b) v.push_back(s.value);
        return v;
    }
    // A Param block inside a hierarchical block at `where` on the worksheet.
    CBlock* PlaceInside(Point where) {
        CHBlock* h = new CHBlock;
        CWorkSht* inner = new CWorkSht;
        inner->IWorkSht(ws_->modelDoc, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
        h->IHBlock(static_cast<CVocab*>(Type("Holder")->Copy()), ws_, where, inner);
        inner->parentBlock = h;
        h->PutInBlockLists(false);
        CBlock* b = new CBlock;
        b->IBlock(Type("Param"), inner, Point{50, 150});
        b->PutInBlockLists(false);
        ChangedSimOrder(inner, ws_, 0);
        return b;
    }
    static double Parameter(CBlock* b) {
        double v;
        std::memcpy(&v, b->BlockContext() + b->HeaderSize(), 8);
        return v;
    }
    static void SetParameter(CBlock* b, double v) { std::memcpy(b->BlockContext() + b->HeaderSize(), &v, 8); }
    RunSetupValues setup_;
};

TEST_F(SensitivityRun, EachRunSeesItsValueAndSeededSequencesRepeat) {
    CBlock* stepped = Place("Param", {0, 0});
    CBlock* random = Place("Param", {0, 100});
    senseStuff s = StepRecord(stepped);
    s.startValue = 10;
    s.stepValue = 5;
    StoreSensitivity(stepped, s);
    senseStuff r = StepRecord(random);
    r.stepOn = 0;
    r.randomOn = 1;
    r.exponentialDist = 0;
    r.normalDist = 1;
    r.distParam1 = 100;
    r.distParam2 = 15;
    r.senseSeed = 4242;
    StoreSensitivity(random, r);

    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_EQ(Values(stepped), (std::vector<double>{10, 15, 20, 25}));
    const std::vector<double> first = Values(random);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_NE(first[0], first[1]);

    gSensitivityRunSeen.clear();
    setup_.numSteps = 7;   // the model draws more in between; the parameter's stream is its own
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_EQ(Values(random), first);
    for (int run = 0; run < 4; ++run) EXPECT_EQ(gSensitivityRunSeen[2 * run].run, run);
}

TEST_F(SensitivityRun, TheModelsSwitchSuspendsTheRecords) {
    CBlock* stepped = Place("Param", {0, 0});
    senseStuff s = StepRecord(stepped);
    s.startValue = 10;
    StoreSensitivity(stepped, s);
    std::memcpy(stepped->BlockContext() + stepped->HeaderSize(), &kSeven, 8);
    setup_.sensitivityOff = true;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    EXPECT_EQ(Values(stepped), (std::vector<double>{7, 7, 7, 7}));
}

// However the simulation ends, the parameter holds what the modeller typed afterwards,
// and the runs saw their own values in between.
TEST_F(SensitivityRun, AfterTheSimulationTheTypedValueIsBack) {
    struct Case {
        const char* what;
        bool inside;
        bool stopInRun1;
        std::vector<double> seen;
    };
    const Case cases[] = {
        {"three runs", false, false, {2, 3, 4}},
        {"inside a hierarchical block", true, false, {2, 3, 4}},
        {"stopped by the user in run 1", false, true, {2, 3}},
    };
    int16_t left = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSensitivityRunSeen.clear();
        gDuringTheRun = DuringTheRun{};
        gDuringTheRun.atRun = c.stopInRun1 ? 1 : -1;
        gDuringTheRun.stop = c.stopInRun1;
        left = static_cast<int16_t>(left + 100);
        CBlock* b = c.inside ? PlaceInside({0, left}) : Place("Param", {0, left});
        senseStuff s = StepRecord(b);
        s.startValue = 2;
        s.stepValue = 1;
        StoreSensitivity(b, s);
        SetParameter(b, 0.1);
        setup_.numSims = 3;
        RunSimulation(ws_, setup_);
        EXPECT_EQ(Values(b), c.seen);
        EXPECT_EQ(Parameter(b), 0.1);
    }
}

// A save while the runs go on writes the typed value, never the run's own.
TEST_F(SensitivityRun, ASaveDuringTheRunsWritesTheTypedValue) {
    testsupport::TempFolder folder("sensave");
    CBlock* b = Place("Param", {0, 0});
    senseStuff s = StepRecord(b);
    s.startValue = 1234.5;
    s.stepValue = 1;
    StoreSensitivity(b, s);
    SetParameter(b, 7.25);
    gDuringTheRun.atRun = 1;
    gDuringTheRun.save = ws_;
    gDuringTheRun.savePath = folder.Path("Saved.mok");
    setup_.numSims = 3;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    ASSERT_EQ(Values(b), (std::vector<double>{1234.5, 1235.5, 1236.5}));
    std::ifstream in(gDuringTheRun.savePath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto holds = [&bytes](double v) { return bytes.find(std::string(reinterpret_cast<const char*>(&v), 8)) != std::string::npos; };
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(holds(7.25)) << "the typed value";
    EXPECT_FALSE(holds(1235.5)) << "run 1's value";
}

// Seed 0: every run takes its seed from the clock, a tick of its own even when the clock
// stands (a run waits for the next tick), and the last is the model's last seed; typed
// in as the seed, it gives that run's stream again.
TEST_F(SensitivityRun, ClockSeedsDifferFromRunToRunAndTheLastRepeats) {
    Place("Param", {0, 0});
    setup_.numSims = 10;
    setup_.randomSeed = 0;
    events::UseFakeClock(5000);   // the clock stands still: every run in one tick
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    events::UseRealClock();
    std::set<double> draws;
    for (const SensitivityRunSeen& s : gSensitivityRunSeen) draws.insert(s.draw);
    EXPECT_EQ(draws.size(), 10u);
    EXPECT_EQ(setup_.lastSeed, 5009) << "the ticks 5000 to 5009, one a run";
    const double last = gSensitivityRunSeen.back().draw;

    gSensitivityRunSeen.clear();
    setup_.randomSeed = setup_.lastSeed;
    setup_.numSims = 2;
    EXPECT_FALSE(RunSimulation(ws_, setup_));
    ASSERT_EQ(gSensitivityRunSeen.size(), 2u);
    EXPECT_EQ(gSensitivityRunSeen[0].draw, last);
    EXPECT_EQ(gSensitivityRunSeen[1].draw, last) << "a fixed seed starts every run from it";
}

}  // namespace
