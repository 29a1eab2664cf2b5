// runtime/arrays/tests/CompiledArraysTest.cpp
// Compiled block code running a delay line through the slots, with the
// compiled block's data as the context of a placed block.
#include <cstring>

#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"
#include "model/blocks/tests/BlockTestSupport.h"

namespace {

using vorl::test::RunBlock;

constexpr int16_t kSimulate = 6;

// A block of a type with `handles` handle numbers whose data handle 0 stands for the data
// area of a compiled block, so that the run-time library finds the block from the code.
class CompiledArrays : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        BindJumpTables();   // the fixture's fresh globals record has empty jump tables
        InstallResourceSwap();
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program_, 0);
        savedTable_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
    }
    void Attach(RunBlock& code) {
        blocktest::BlockTypeSpec fsSpec;
        fsSpec.name = "Arrays";
        fsSpec.variables = code.block.numDataHandles;
        AddType(fsSpec);
        Read();
        block_ = Place("Arrays");
        uint32_t* table = reinterpret_cast<uint32_t*>(*block_->dataHandles);
        saved0_ = table[0];
        master_ = NewPtr(sizeof(Ptr));
        *reinterpret_cast<Ptr*>(master_) = code.data;
        table[0] = RunBlock::Addr(master_);
        const uint32_t self = RunBlock::Addr(block_);
        std::memcpy(code.data + kData0Block, &self, 4);
    }
    void TearDown() override {
        if (block_) reinterpret_cast<uint32_t*>(*block_->dataHandles)[0] = saved0_;
        if (master_) DisposePtr(master_);
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = savedTable_;
        if (program_ > 0) CloseResFile(program_);
        BlockFixture::TearDown();
    }
    CBlock* block_ = nullptr;
    uint32_t saved0_ = 0;
    Ptr master_ = nullptr;
    int16_t program_ = -1;
    Handle savedTable_ = nullptr;
};

TEST_F(CompiledArrays, DelayLineReturnsTheValueOfRingLengthCallsEarlier) {
    RunBlock b("REAL d[], r, t; INTEGER n;\r"
               "on simulate { IF (n == 0) delayInit(d, 3.0); n += 1; r = delay(d, n); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    Attach(b);
    globals.DELTATIME = 1.0;   // after the first compiled block set the record up
    const double want[] = {0, 0, 0, 1, 2, 3};
    for (double w : want) {
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(b.At<double>(28), w);
    }
}

}  // namespace
