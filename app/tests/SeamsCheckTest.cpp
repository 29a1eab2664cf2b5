// app/tests/SeamsCheckTest.cpp
// The check that keeps the program's seams filled (scripts/check-seams.sh), run on a small
// tree of its own: a seam function that no program class overrides fails it, and a test
// class overriding that function is named; an override in the program's code or a reason
// in the declaration's comment passes it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "testsupport/TempPath.h"

namespace {

std::string SeamsCheckScript() {
    // The fixtures folder lies in app/tests of the source tree.
    return (std::filesystem::path(KORVAN_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "scripts" /
            "check-seams.sh")
        .string();
}

void WriteSeamFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Runs the check on `root`; its output, and whether it passed.
std::string RunSeamsCheck(const std::string& root, bool* passed) {
    std::string out;
    FILE* pipe = popen(("'" + SeamsCheckScript() + "' '" + root + "' 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    *passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

const char* const kSeamHeader = R"(#pragma once
class ShellForChimes {
public:
    virtual ~ShellForChimes() = default;
    virtual int Volume() = 0;
    %REASON%
    virtual void Chime() {}
};
ShellForChimes& TheShellForChimes();
)";

std::string SeamHeader(const std::string& reason) {
    std::string text = kSeamHeader;
    text.replace(text.find("%REASON%"), 8, reason);
    return text;
}

TEST(SeamsCheck, FailsOnADefaultWithoutAReasonAndPassesOnceFilledOrExplained) {
    testsupport::TempFolder tree("seamscheck");
    const std::filesystem::path root = tree.Path();
    WriteSeamFile(root / "framework/chimes/ShellForChimes.h", SeamHeader(""));
    WriteSeamFile(root / "app/ProgramChimes.cpp",
                  "class ProgramChimes : public ShellForChimes {\npublic:\n    int Volume() override { return 3; }\n};\n");
    WriteSeamFile(root / "framework/chimes/tests/ChimesTest.cpp",
                  "class QuietChimes : public ShellForChimes {\n    void Chime() override {}\n};\n");

    bool passed = true;
    std::string out = RunSeamsCheck(root.string(), &passed);
    EXPECT_FALSE(passed) << out;
    EXPECT_NE(out.find("ShellForChimes::Chime is left at its default"), std::string::npos) << out;
    EXPECT_NE(out.find("QuietChimes overrides ShellForChimes::Chime"), std::string::npos) << out;
    EXPECT_EQ(out.find("ShellForChimes::Volume"), std::string::npos) << "a pure function has no default";

    WriteSeamFile(root / "framework/chimes/ShellForChimes.h",
                  SeamHeader("// The default is the program's: this desktop has no\n    // chimes to ring."));
    out = RunSeamsCheck(root.string(), &passed);
    EXPECT_TRUE(passed) << out;

    WriteSeamFile(root / "framework/chimes/ShellForChimes.h", SeamHeader("// Rings the chimes."));
    WriteSeamFile(root / "app/ProgramChimes.cpp",
                  "class ProgramChimes : public ShellForChimes {\npublic:\n    int Volume() override { return 3; }\n"
                  "    void Chime() override {}\n};\n");
    out = RunSeamsCheck(root.string(), &passed);
    EXPECT_TRUE(passed) << out;
}

}  // namespace
