// model/run/tests/SensitivityRunTest.cpp
// Sensitivity records applied by a multi-run simulation: each run's CHECKDATA sees the
// value of that run, seeded sequences repeat from one simulation to the next, and the
// model's switch suspends the records.
#include <gtest/gtest.h>

#include <vector>

#include "machine/HostCall.h"
#include "model/blocks/SenseStuff.h"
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
};
std::vector<SensitivityRunSeen> gSensitivityRunSeen;

// CHECKDATA records the parameter; SIMULATE draws from the model generator, as a block
// with random behaviour would.
void Record(CBlock* block, int32_t message) {
    if (message == CHECKDATA) {
        double v;
        std::memcpy(&v, block->BlockContext() + block->HeaderSize(), 8);
        gSensitivityRunSeen.push_back({block, v, globals.CURRENTSIM});
    } else {
        runtime::randomReal();
    }
}

class SensitivityRun : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kSensitivityRunSeenSlot, machine::RegisterHostCall(machine::Native<&Record>, "RecordSense"));
        gSensitivityRunSeen.clear();
        BlockTypeDescription s;
        s.name = "Param";
        s.items = {{5, 1, "V"}};
        s.code = RecordingCode(84, {CHECKDATA, SIMULATE}, kSensitivityRunSeenSlot);
        AddType(s);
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

}  // namespace
