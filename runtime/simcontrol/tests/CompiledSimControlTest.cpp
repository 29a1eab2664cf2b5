// runtime/simcontrol/tests/CompiledSimControlTest.cpp
// Compiled block code reaching the simulation-control functions through their slots.
#include <gtest/gtest.h>

#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "runtime/simcontrol/tests/SimControlFixture.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"

namespace {

using simtest::FakeDocument;
using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

class CompiledSimControl : public testing::Test {
protected:
    void SetUp() override {
        InstallResourceSwap();
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program_, 0);
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        FakeDocument::Install();
    }
    void TearDown() override {
        SetModelDocumentHooks({});
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
        if (program_ > 0) CloseResFile(program_);
    }
    int16_t program_ = -1;
    Handle saved_ = nullptr;
};

TEST_F(CompiledSimControl, TimeUnitsAndRunParametersFromBlockCode) {
    RunBlock b("REAL h, w; INTEGER r, u;\r"
               "on simulate { setTimeUnits(6); h = convertTimeUnits(2, 6, 5); r = SetRunParameters(10, 0, 1, 101);"
               " u = GetTimeUnits(); w = DELTATIME; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<double>(kFirstStatic), 48.0);
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 8), 0.1);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), 0);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 20), 6);
    EXPECT_EQ(FakeDocument::record.numSteps, 101);
}

}  // namespace
