// model/run/tests/AbortedBlockTest.cpp
// After a run, the block whose call failed is selected so that the user sees it.
#include <gtest/gtest.h>

#include "framework/core/Failure.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/run/RunLoop.h"
#include "shell/ErrorState.h"

namespace {

using namespace blocktest;

// A library block that fails when it gets one chosen message.
class FailingBlock : public CBlock {
public:
    static const __StatClassStruct classFailingBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classFailingBlock; }
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        if (message == failAt) Failure(1234, 0);
        return false;
    }
    // The message to fail at. At -1, which the last case also uses, no message of the run matches
    // and every call returns false.
    int16_t failAt = -1;
};
const __StatClassStruct FailingBlock::classFailingBlock = {&CBlock::classCBlock, "FailingBlock"};

class AbortedBlock : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        BlockTypeDescription s;
        s.name = "Plain";
        s.items = {{5, 1, "V"}};
        s.code = {0xC3};
        AddType(s);
        Read();
    }
    // The block starts with `failAt` at -1, so it fails only once a test sets a message. It has to
    // be in the block lists as well as on the worksheet before a run starts.
    FailingBlock* PlaceFailing(Point where) {
        auto* b = new FailingBlock;
        b->IBlock(Type("Plain"), ws_, where);
        b->PutInBlockLists(false);
        return b;
    }
};

TEST_F(AbortedBlock, TheFailedBlockIsSelectedAfterTheRun) {
    struct Case {
        int16_t failAt;
        int16_t alert;
        bool selected;
    };
    // FINALCALC and ENDSIM share one alert, so the alert alone does not tell which of the two
    // messages failed.
    const Case cases[] = {
        {CHECKDATA, kRunErrCheckData, true},
        {INITSIM, kRunErrInitSim, true},
        {FINALCALC, kRunErrFinalCalc, true},
        {ENDSIM, kRunErrFinalCalc, true},
        {-1, 0, false},   // a run that ends well selects nothing
    };
    // Its `failAt` is never set, so `failing` is the only block that can raise the failure.
    FailingBlock* other = PlaceFailing({0, 0});
    FailingBlock* failing = PlaceFailing({0, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        failing->failAt = c.failAt;
        // Both flags start opposite to what a failed run must leave, so a run that touched neither
        // could not pass. The same two blocks serve all the cases, which is why the flags are set
        // again each time.
        other->selected = 1;   // whatever was selected before gives way
        failing->selected = 0;
        RunSetupValues setup;
        setup.endTime = 1;
        setup.numSteps = 1;
        setup.randomSeed = 1;
        RunSimulation(ws_, setup);
        EXPECT_EQ(gRunAlerts[0], c.alert);
        EXPECT_EQ(failing->selected, c.selected ? 1 : 0);
        // After a run that ends well only the failing block's flag is checked; what was selected
        // before is left open.
        if (c.selected) {
            EXPECT_EQ(other->selected, 0);
        }
        // Holds after failed runs too: the pointer must not outlive the run and carry a block over
        // into the next case.
        EXPECT_EQ(gAbortedBlock, nullptr);
    }
}

}  // namespace
