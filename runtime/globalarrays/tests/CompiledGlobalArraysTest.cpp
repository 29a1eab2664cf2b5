// runtime/globalarrays/tests/CompiledGlobalArraysTest.cpp
// Compiled block code working on the model's global arrays through the jump-table slots,
// with the program's own prototypes.
#include <gtest/gtest.h>

#include "devtools/driver/tests/ProgramPrototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"

namespace gatest {
namespace {

using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

// Compiles small block sources and runs them against the global arrays of a test model. The
// fixture starts with a model whose database is null, so the first GACreate has to make it, and
// puts the previous database source back afterwards. Each test sends its block the simulate
// message, then reads the block's static variables by byte offset and compares the recorded
// run-time error.
constexpr int16_t kSimulate = 6;

class CompiledGlobalArrays : public testing::Test {
protected:
    void SetUp() override {
        gModelDB = nullptr;
        gHasModel = true;
        previous_ = SetActiveModelDatabaseSource(&ModelDB);
        // Opened before a test compiles its block, which calls the slot functions through these
        // prototypes.
        ASSERT_TRUE(prototypes_.Open());
    }
    void TearDown() override {
        prototypes_.Close();
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        SetActiveModelDatabaseSource(previous_);
    }
    ActiveModelDatabaseSource previous_ = nullptr;
    vorl::test::ProgramPrototypes prototypes_;
};

TEST_F(CompiledGlobalArrays, BlockCodeCreatesFillsSortsAndReadsAnArray) {
    RunBlock b("REAL low; INTEGER i, rows, found; STRING name;\r"
               "on simulate {\r"
               "  i = GACreate(\"Stock\", 1, 2);\r"
               "  GAResizeByIndex(i, 3);\r"
               "  GASetReal(3.5, i, 0, 1); GASetReal(1.5, i, 1, 1); GASetReal(2.5, i, 2, 1);\r"
               "  GASort(i, 3, 1, 1, 0);\r"
               "  low = GAGetReal(i, 0, 1) + GAGetReal(i, 2, 1) * 10;\r"
               "  rows = GAGetRows(\"stock\");\r"
               "  found = GAGetIndex(\"STOCK\") * 100 + GACreate(\"Stock\", 2, 1);\r"
               "  name = GAGetName(i);\r"
               "}");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    // Sorting on column 1 turns 3.5, 1.5, 2.5 into 1.5, 2.5, 3.5, so low is 1.5 + 3.5 * 10.
    EXPECT_EQ(b.At<double>(kFirstStatic), 1.5 + 35.0);
    // Statics follow their declaration order: the real low fills 8 bytes, then i, rows and found
    // take 4 each, which puts name at 20.
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), 0);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 12), 3);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), -2);     // index 0, and the name taken
    EXPECT_EQ(b.StringAt(kFirstStatic + 20), "Stock");
    ASSERT_NE(gModelDB, nullptr);
    // The second GACreate was refused before it took a slot.
    EXPECT_EQ(gModelDB->count, 1);
}

TEST_F(CompiledGlobalArrays, AnErrorEndsTheBlocksCallWithItsText) {
    RunBlock b("REAL r; INTEGER after;\ron simulate { r = GAGetReal(GACreate(\"A\", 2, 1), 0, 0); after = 1; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    // Array A is not of the real type either, but the row check comes before the type check, so
    // 182 is reported.
    b.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 182);   // a new array has no rows
    EXPECT_EQ(vorl::test::gRuntimeText, "  Function: GAGetReal  GAName: A");
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), 0);          // the call ended at the error
}

}  // namespace
}  // namespace gatest
