// model/blocks/tests/CompiledBlockErrorTest.cpp
// A compiled block type placed on a worksheet: its CHECKDATA handler runs when the block
// is called with CHECKDATA, and an index check failing inside an include file ends the
// block's call with the whole run-time error message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "devtools/driver/IncludeFiles.h"
#include "devtools/driver/tests/RunBlock.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/DebugInfo.h"
#include "machine/Machine.h"
#include "machine/PerfMap.h"
#include "toolbox/text/PascalStrings.h"
#include "shell/ErrorState.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"

namespace {

using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

std::vector<uint8_t> CompiledBlockErrorBytesOf(Handle h) {
    const auto* p = reinterpret_cast<const uint8_t*>(*h);
    return std::vector<uint8_t>(p, p + GetHandleSize(h));
}

class CompiledBlockError : public testsupport::ProgramResourcesFirst, public blocktest::BlockFixture {
protected:
    void SetUp() override {
        ASSERT_GT(program, 0);
        BlockFixture::SetUp();
        folder_ = testsupport::TempPath("debuginfo_ext");
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ + "/store.h") << "\r\rarr[i] = 1;\r";
        vorl::gExtensionsFolder = folder_;
    }
    void TearDown() override {
        if (block_ != nullptr) block_->Dispose();
        machine::SetErrorReporter(nullptr);
        ResetErrorAlertContext();
        gInBlock = false;
        gSimulateMsgsPhase = false;
        gAbortedBlock = nullptr;
        BlockFixture::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Makes the compiled code the block type "Checked" (with its debug information when it
    // has one) and places a block of it.
    void Place(RunBlock& compiled) {
        blocktest::BlockTypeDescription s;
        s.name = "Checked";
        s.variables = compiled.block.numDataHandles;
        s.staticSize = compiled.block.dataSize - kFirstStatic;
        s.code = CompiledBlockErrorBytesOf(compiled.block.code);
        AddType(s);
        if (compiled.block.dbug != nullptr) lib_.Add('DBUG', "Checked", CompiledBlockErrorBytesOf(compiled.block.dbug));
        Read();
        block_ = BlockFixture::Place("Checked");
        BindJumpTables();   // the fixture's fresh globals record has empty jump tables
        // The program's error reporting, as at start-up, over the test compiler's capture.
        InstallRuntimeErrorReporting();
    }
    template <typename T>
    T Static(int32_t offset) const {
        return At<T>(block_->BlockContext(), kFirstStatic + offset);
    }
    CBlock* block_ = nullptr;
    std::string folder_;
};

constexpr const char* kSource =
    "INTEGER i, n;\rREAL arr[5];\r"
    "on checkdata { n = 3; }\r"
    "on simulate {\r i = 5;\r#include \"store.h\"\r n = 9;\r}";

TEST_F(CompiledBlockError, CheckDataReachesItsHandler) {
    RunBlock compiled(kSource);
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    Place(compiled);
    EXPECT_FALSE(block_->CallMod(CHECKDATA, false, true));
    EXPECT_EQ(Static<int32_t>(4), 3);
    EXPECT_TRUE(dialogs::AlertLog().empty());
}

// The handler's place in the source does not matter.
TEST_F(CompiledBlockError, CheckDataAfterOtherHandlers) {
    RunBlock compiled("INTEGER i, n;\ron simulate { n = 1; }\ron initsim { n = 2; }\ron checkdata { n = 3; }");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    Place(compiled);
    struct Case {
        int16_t message;
        int32_t n;
    };
    for (const Case& c : {Case{CHECKDATA, 3}, Case{SIMULATE, 1}, Case{INITSIM, 2}, Case{CHECKDATA, 3}}) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(block_->CallMod(c.message, false, true));
        EXPECT_EQ(Static<int32_t>(4), c.n);
    }
}

// Asked for, the profiler's map names each translated unit by its block type, message and
// offset: the handler that SIMULATE reaches is among them, at a host address and size.
TEST_F(CompiledBlockError, TranslatedUnitsAreNamedInTheProfilersMap) {
    if (!machine::Machine::Get().Translating()) GTEST_SKIP() << "block code is interpreted";
    RunBlock compiled("INTEGER i, n;\ron checkdata { n = 3; }\ron simulate { n = n + 1; }");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    Place(compiled);
    const std::string path = machine::PerfMapPath();
    setenv(machine::kPerfMapVariable, "1", 1);
    machine::Machine::Get().FlushCode();
    EXPECT_FALSE(block_->CallMod(SIMULATE, false, true));
    unsetenv(machine::kPerfMapVariable);
    std::ifstream in(path);
    std::string line, simulate;
    while (std::getline(in, line))
        if (line.find(" Checked ") != std::string::npos && simulate.empty()) simulate = line;
    std::filesystem::remove(path);
    EXPECT_EQ(Static<int32_t>(4), 1);
    unsigned long long address = 0, size = 0;
    char name[64] = {}, message[64] = {}, offset[16] = {}, entry[16] = {};
    ASSERT_EQ(std::sscanf(simulate.c_str(), "%llx %llx %63s %63s %15s %15s", &address, &size, name, message, offset,
                          entry),
              6)
            << simulate;
    EXPECT_NE(address, 0u);
    EXPECT_GT(size, 0u);
    EXPECT_STREQ(name, "Checked");
    Str255 expected;
    gInBlock = true;
    makeMsgNameStr(block_, SIMULATE, expected);
    gInBlock = false;
    EXPECT_EQ(message, FromPascal(expected));
    EXPECT_EQ(std::string(offset, 3), "+0x");
    EXPECT_EQ(entry[0], '@');
}

TEST_F(CompiledBlockError, AFailedIndexCheckEndsTheCallWithTheWholeMessage) {
    RunBlock compiled(kSource);
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    ASSERT_NE(compiled.block.dbug, nullptr);   // it names the include file
    Place(compiled);
    dialogs::ClearAlertLog();
    gSimulateMsgsPhase = true;
    globals.CURRENTTIME = 2.5;
    myEveryRa3 = GlobalsAddress();
    myEveryRa4 = 0x1234;
    saveReturn = 0x5678;
    EXPECT_TRUE(block_->CallMod(SIMULATE, false, true));   // the call ended by the error
    EXPECT_EQ(myEveryRa3, GlobalsAddress());
    EXPECT_EQ(myEveryRa4, 0x1234u);
    EXPECT_EQ(saveReturn, 0x5678u);
    EXPECT_FALSE(gInBlock);
    EXPECT_EQ(gAbortedBlock, block_);
    EXPECT_EQ(Static<int32_t>(0), 5);
    EXPECT_EQ(Static<int32_t>(4), 0);   // the handler went no further
    const std::string shown = testsupport::LastAlertText();
    SCOPED_TRACE(shown);
    for (const char* part : {"Array index out of range.", "line 3", "include file store.h", "[0]Checked",
                             "message SIMULATE", "2.5"})
        EXPECT_NE(shown.find(part), std::string::npos) << part;
    myEveryRa4 = 0;
}

// Code damaged after compiling (an instruction the machine cannot run, a jump out of the
// code, a context register pointed elsewhere before a system call) ends the call with a
// message that still names the block and the message it ran.
struct Damage {
    const char* name;
    std::vector<uint8_t> patch;   // written just after the marker's store
    const char* said;
};

class DamagedCode : public CompiledBlockError, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedCode, IsReportedWithItsBlockAndMessage) {
    // The marker 0x5A5A5A5A is the immediate that ends the first store's instruction.
    RunBlock compiled("INTEGER n, m, i;\rREAL arr[5];\ron simulate {\r n = 1515870810;\r i = 9;\r arr[i] = 1.0;\r m = 7;\r}");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    auto* code = reinterpret_cast<uint8_t*>(*compiled.block.code);
    uint8_t* const end = code + GetHandleSize(compiled.block.code);
    const uint8_t marker[] = {0x5A, 0x5A, 0x5A, 0x5A};
    uint8_t* at = std::search(code, end, std::begin(marker), std::end(marker));
    ASSERT_LE(at + 4 + GetParam().patch.size(), end);
    std::copy(GetParam().patch.begin(), GetParam().patch.end(), at + 4);
    Place(compiled);
    dialogs::ClearAlertLog();
    EXPECT_TRUE(block_->CallMod(SIMULATE, false, true));
    EXPECT_EQ(gAbortedBlock, block_);
    EXPECT_EQ(Static<int32_t>(4), 0);   // the damaged code went no further
    const std::string shown = testsupport::LastAlertText();
    SCOPED_TRACE(shown);
    for (const char* part : {GetParam().said, "[0]Checked", "message SIMULATE"})
        EXPECT_NE(shown.find(part), std::string::npos) << part;
    EXPECT_EQ(shown.find("Unknown Block"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedCode,
                         testing::Values(Damage{"IllegalInstruction", {0x0F, 0x0B}, "cannot be run"},
                                         Damage{"StrayJump", {0xE9, 0x00, 0x00, 0x00, 0x70}, "outside its space"},
                                         // mov edi, esi: the block's context register now points elsewhere
                                         Damage{"LostContext", {0x8B, 0xFE, 0x8B, 0xFE, 0x8B, 0xFE}, "Array index out of range"}),
                         [](const testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

}  // namespace
