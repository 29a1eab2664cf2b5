// Compiled block code loads a test library of the Extensions folder, takes the
// addresses of its exports and calls them with numbers and arrays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "machine/KeptInPlace.h"
#include "shell/ResourceSwap.h"
#include "shell/dll/DLLs.h"
#include "shell/host/HostPaths.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Arena.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

namespace {

// Compiles and runs block source that calls into a real shared library, then checks the block's
// statics, the error state and the alert log. Each test starts from a reset library table and a
// temporary program folder whose Extensions holds a copy of first.so, so the library numbers can
// be predicted. The prototype table is a global, loaded before a source is compiled; SetUp
// remembers the earlier one and TearDown puts it back.
class CompiledDLLCalls : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
        ResetDLLs();
        SetAppPath(folder_.Path());
        std::filesystem::create_directories(folder_.Path() + "/Extensions");
        std::filesystem::copy_file(std::string(KORVAN_TEST_LIBS) + "/first.so", folder_.Path() + "/Extensions/first.so");
    }
    void TearDown() override {
        ResetDLLs();
        SetAppPath("");
        // Guarded because a failed load in SetUp leaves it null, and TearDown still runs after
        // such a failure.
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
        ProgramResourcesTest::TearDown();
    }
    Handle saved_ = nullptr;
    testsupport::TempFolder folder_{"dllcalls"};
};

TEST_F(CompiledDLLCalls, BlockCodeCallsAnExportAndGetsItsResult) {
    RunBlock b(
        "REAL r; INTEGER n; REAL total; INTEGER lib, fn, c; REAL w, pair[2], sq[5];\r"
        "on simulate {\r"
        "  lib = DLLLoadLibrary(\"first.so\");\r"
        "  fn = DLLMakeProcInstance(\"WeightedSum\");\r"
        "  pair[0] = 1.5; pair[1] = 2.5; w = 3.0; c = 4;\r"
        "  r = DLLDoubleCFunction(fn, pair, w, c);\r"
        "  fn = DLLMakeProcInstance(\"Squares\"); c = 5;\r"
        "  n = DLLLongCFunction(fn, sq, c);\r"
        "  total = sq[0] + sq[1] + sq[2] + sq[3] + sq[4] + lib * 1000;\r"
        "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " line " << b.error.line;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    // The statics follow one another in declaration order: r takes eight bytes and n four, so
    // total is at 12. The expected r is 3.0 * 4.0 + 4 = 16.
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic), 3.0 * (1.5 + 2.5) + 4);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), 5);
    // The squares add up to 30, and table entry 0 is returned as library number 1, which gives
    // 1030.
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 12), 0 + 1 + 4 + 9 + 16 + 1000.0) << "library number 1";
    EXPECT_TRUE(dialogs::AlertLog().empty());
    // The library was given addresses of the block's arrays, which it may keep.
    EXPECT_TRUE(machine::KeptInPlace(arena::AddressOf(b.data)));
}

TEST_F(CompiledDLLCalls, MissingLibrariesAndExportsGiveZeroAndUndescribedOnesAnError) {
    RunBlock b(
        "INTEGER lib, none, fn, i, first;\r"
        "on simulate {\r"
        "  lib = DLLLoadLibrary(\"missing.so\");\r"
        "  first = DLLLoadLibrary(\"first.so\");\r"
        "  none = DLLMakeProcInstance(\"NoSuchExport\");\r"
        "  fn = DLLMakeProcInstance(\"Undescribed\");\r"
        "  i = DLLLongCFunction(fn);\r"
        "}\r");
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message;
    b.Send(6);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic), 0);
    // `first` is the fifth INTEGER, at 4 * 4 = 16; missing.so holds entry 0, so first.so is entry
    // 1 and its number 2.
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), 2) << "the second entry; the failed one stays registered";
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 4), 0);
    EXPECT_NE(b.At<int32_t>(kFirstStatic + 8), 0) << "the export exists";
    // Taking the address succeeds without a description of the arguments; the call needs one, so
    // the error appears only when the block runs.
    EXPECT_NE(vorl::test::gRuntimeText.find("Undescribed does not describe its arguments"), std::string::npos)
        << vorl::test::gRuntimeText;
    ASSERT_FALSE(dialogs::AlertLog().empty());
    EXPECT_NE(testsupport::LastAlertText().find("missing.so"), std::string::npos);
}

}  // namespace
