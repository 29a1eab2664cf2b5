// tools/vorlc/tests/LibraryWriterTest.cpp
// A block type compiled into a library file and read back.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/blocktypes/BlockHeader.h"
#include "shell/ResourceSwap.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

TEST(Vorlc, BlockTypeWrittenIntoTheLibrary) {
    InstallResourceSwap();
    const std::string path = testing::TempDir() + "vorlc_test.lik";
    std::filesystem::remove(path);
    vorlc::BlockTypeFiles files{path, "Adder", "REAL total;\ron simulate { ValueOut = ValueIn * 2; }\r", {"ValueIn", "ValueOut"}, false};
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    // Compiling again replaces the block type rather than adding a second one.
    ASSERT_EQ(vorlc::CompileIntoLibrary(files), "");
    files.connectors = {"Middle"};
    EXPECT_NE(vorlc::CompileIntoLibrary(files).find("not a connector name"), std::string::npos);
    files.connectors = {"ValueIn", "ValueOut"};
    files.source = "on simulate { ValueOut = ; }";
    EXPECT_NE(vorlc::CompileIntoLibrary(files).find("line 1"), std::string::npos);

    const int16_t ref = OpenResFileAtPath(path, 1);
    ASSERT_NE(ref, kResFileNotOpened);
    UseResFile(ref);
    const unsigned char name[] = "\x05" "Adder";
    for (ResType t : {ResType{'VORL'}, ResType{'CLST'}, ResType{'PARM'}, ResType{'MSTA'}, ResType{'MCOD'}, ResType{'MSTT'}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Count1Resources(t), 1);
        Handle h = Get1NamedResource(t, name);
        ASSERT_NE(h, nullptr);
        short id = 0;
        ResType type = 0;
        Str255 n;
        GetResInfo(h, &id, &type, n);
        EXPECT_GE(id, 1024);
    }
    Handle parmH = Get1NamedResource('PARM', name);
    ASSERT_EQ(GetHandleSize(parmH), 48 + 2 * 10);
    EXPECT_EQ(parm::Get16(*parmH, parm::kVersion), parm::kCurrentVersion);
    EXPECT_EQ(parm::Get16(*parmH, parm::kNumConnectors), 2);
    EXPECT_EQ(static_cast<uint8_t>((*parmH)[parm::kMachineFlags]), 2);
    EXPECT_EQ((*parmH)[48], 0);        // ValueIn is an input
    EXPECT_EQ((*parmH)[58], 1);        // ValueOut an output
    Handle code = Get1NamedResource('MCOD', name);
    EXPECT_EQ(static_cast<uint8_t>((*code)[0]), 0xe8);   // the entry stub
    EXPECT_EQ(Get1NamedResource('DBUG', name), nullptr);
    CloseResFile(ref);
}

}  // namespace
