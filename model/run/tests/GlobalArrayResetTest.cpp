// model/run/tests/GlobalArrayResetTest.cpp
// Every run resets the active model's global arrays, as each array asks, before INITSIM.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"
#include "blockcall/GlobalsRecord.h"
#include "model/globalarrays/KvDB.h"
#include "toolbox/memory/Memory.h"

using namespace modeltest;

namespace {

// Runs three simulations over a database of two one-cell arrays and checks what INITSIM finds in
// them each time. The fixture makes the database and installs `Database` as the source through
// which the run reaches it. The test's block notes both cells at INITSIM and then overwrites them
// with 5, so the next run's note tells whether the array was reset in between.
KvDB* gDatabase = nullptr;
KvDB** Database() { return &gDatabase; }

double Cell(int32_t array) {
    double v;
    // `storage` is a handle: one dereference gives the bytes of the cells, here a single double.
    std::memcpy(&v, *gDatabase->table[array].storage, 8);
    return v;
}

// Records both arrays' first cells at INITSIM of each run, then overwrites them.
class ArrayBlock : public TestBlock {
public:
    static const __StatClassStruct classArrayBlock;
    const __StatClassStruct* KorvanGetClassInfo() const override { return &classArrayBlock; }
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        if (message == INITSIM) {
            // The cells are noted before they are overwritten; the other way round every row would
            // read 5, 5.
            seen.push_back({Cell(0), Cell(1)});
            const double five = 5.0;
            for (int32_t a : {0, 1}) std::memcpy(*gDatabase->table[a].storage, &five, 8);
        }
        return false;
    }
    std::vector<std::vector<double>> seen;
};
inline const __StatClassStruct ArrayBlock::classArrayBlock = {&TestBlock::classTestBlock, "ArrayBlock"};

class GlobalArrayReset : public WorksheetTest {
protected:
    void SetUp() override {
        WorksheetTest::SetUp();
        InitGlobals();
        gDatabase = NewKvDB(2);
        // The source set before is kept so that TearDown can put it back.
        previous_ = SetActiveModelDatabaseSource(&Database);
        // "Reset": initialised to 9 before every run; "Kept": cleared before run 0 only.
        const struct {
            const char* name;
            uint8_t mode, keep;
        } arrays[] = {{"\x05Reset", 3, 0}, {"\x04Kept", 1, 1}};
        for (int32_t i = 0; i < 2; ++i) {
            KvDBArray& a = gDatabase->table[i];
            a.type = kGAReal;
            a.rows = 1;
            a.columns = 1;
            a.inUse = 1;
            a.initMode = arrays[i].mode;
            a.keepAcrossRuns = arrays[i].keep;
            a.initValue = 9.0;
            // The names carry their length in the first byte, so length + 1 bytes are copied: 6
            // for "Reset", without the closing zero.
            std::memcpy(a.name, arrays[i].name, static_cast<size_t>(arrays[i].name[0]) + 1);
            a.storage = NewHandleClear(8);
            // The cells start at 1, which is neither the initial value 9 nor the cleared 0, so the
            // first run's row already shows that both arrays were reset.
            const double one = 1.0;
            std::memcpy(*a.storage, &one, 8);
        }
    }
    void TearDown() override {
        // The source goes back first, so that `Database` is no longer installed when the arrays
        // are disposed of.
        SetActiveModelDatabaseSource(previous_);
        DisposeKvDB(gDatabase);
        gDatabase = nullptr;
        WorksheetTest::TearDown();
    }
    ActiveModelDatabaseSource previous_ = nullptr;
};

TEST_F(GlobalArrayReset, EachRunResetsTheArraysBeforeInitSim) {
    auto* b = new ArrayBlock;
    b->ITestBlock(ws_, Rect{0, 0, 40, 40}, {}, "A");
    RunSetupValues setup;
    setup.endTime = 2;
    setup.numSteps = 2;
    setup.numSims = 3;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    // One row per run, Reset then Kept. Run 0 finds 9 and 0 and leaves 5 in both; runs 1 and 2
    // find Reset at 9 again but Kept still at 5.
    const std::vector<std::vector<double>> expected = {{9.0, 0.0}, {9.0, 5.0}, {9.0, 5.0}};
    EXPECT_EQ(b->seen, expected);
}

}  // namespace
