// app/tests/SelfClearingBlocksTest.cpp
// The program binary on a model whose one block deletes itself from its own code in one
// of the run's messages: the deletion is refused with an error in words, the program ends
// with a failure instead of a crash, and no unfinished report is left beside the model.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/tests/BuiltProgram.h"
#include "testsupport/TempPath.h"

#include "app/tests/OneBlockModel.h"

namespace {

struct SelfClear {
    const char* function;   // ClearBlock or ClearBlockUndo
    const char* message;    // the run's message whose code calls it
};

const SelfClear kSelfClears[] = {
    {"ClearBlockUndo", "checkdata"}, {"ClearBlockUndo", "initsim"}, {"ClearBlockUndo", "simulate"},
    {"ClearBlockUndo", "endsim"},    {"ClearBlock", "checkdata"},    {"ClearBlock", "initsim"},
    {"ClearBlock", "simulate"},      {"ClearBlock", "endsim"},
};

class SelfClearingBlock : public testing::TestWithParam<SelfClear> {};

TEST_P(SelfClearingBlock, IsRefusedInWordsAndLeavesNoUnfinishedFiles) {
    const SelfClear& c = GetParam();
    const std::string name = std::string("Self") + c.message;
    const testsupport::TempFolder folder(name);
    const std::string source = std::string("INTEGER answer;\ron ") + c.message + "\r{\r    answer = " + c.function +
                               "(MyBlockNumber());\r}\r";
    WriteOneBlockModel(folder, name, source);
    if (HasFatalFailure()) return;
    int status = 0;
    bool signalled = false;
    const std::string out = RunProgramOnModel(folder.Path(name + ".mok"), &status, &signalled);
    SCOPED_TRACE(out);
    EXPECT_FALSE(signalled) << "the program crashed";
    EXPECT_NE(status, 0) << "a refused call fails the run";
    EXPECT_NE(out.find("cannot be changed while it runs"), std::string::npos);
    EXPECT_NE(out.find("[0]" + name), std::string::npos) << "the error names the block";
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string leaf = entry.path().filename().string();
        EXPECT_NE(leaf[0], '.') << "an unfinished file is left: " << leaf;
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, SelfClearingBlock, testing::ValuesIn(kSelfClears), [](const testing::TestParamInfo<SelfClear>& info) {
    return std::string(info.param.function) + "In" + info.param.message;
});

}  // namespace
