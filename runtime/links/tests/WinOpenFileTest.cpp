// Block code's document opening: a bare name is looked for beside the program first, then
// taken as it is; an opened document keeps the busy cursor up for about four and a half
// seconds while its program starts; a document that does not open is run-time error 145,
// unless the program is opening its default model, which fails silently.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blockcall/RuntimeErrorHook.h"
#include "runtime/links/DDELinks.h"
#include "runtime/links/IPCFunctions.h"
#include "shell/host/HostPaths.h"
#include "shell/host/Launching.h"
#include "testsupport/TempPath.h"

namespace win_open_file {

std::vector<int32_t> sRaised;
void RecordError(int32_t number, const char*) { sRaised.push_back(number); }

std::vector<unsigned char> Pascal(const std::string& s) {
    std::vector<unsigned char> p(1, static_cast<unsigned char>(s.size()));
    p.insert(p.end(), s.begin(), s.end());
    return p;
}

TEST(WinOpenFile, ABareNameIsLookedForBesideTheProgramFirst) {
    const testsupport::TempFolder folder("winopenfile");
    const std::string program = folder.Path("program"), elsewhere = folder.Path("elsewhere");
    std::filesystem::create_directories(program);
    std::filesystem::create_directories(elsewhere);
    std::ofstream(program + "/Notes.txt") << "beside the program";
    std::ofstream(elsewhere + "/Other.txt") << "elsewhere";
    const std::string opener = folder.Path("opener"), log = folder.Path("opened");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << log << "\"\n";
    chmod(opener.c_str(), 0755);
    SetDesktopOpener(opener);
    const std::string savedApp = AppFolder();
    SetAppPath(program);
    const runtime::RuntimeErrorHandler savedHandler = runtime::SetRuntimeErrorHandler(RecordError);

    struct Case {
        std::string name;
        uint8_t silent;
        int32_t result;
        std::string opened;   // what the opener was given; empty: it was not called
        std::vector<int32_t> errors;
    };
    const Case cases[] = {
        {"Notes.txt", 0, 0, program + "/Notes.txt", {}},
        {elsewhere + "/Other.txt", 0, 0, elsewhere + "/Other.txt", {}},
        {"Missing.txt", 0, 1, "", {runtime::kErrDocumentNotOpened}},
        {elsewhere + "/Missing.txt", 1, 1, "", {}},   // the default model opening: silent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(log);
        sRaised.clear();
        runtime::gSilentLoadFailure = c.silent;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runtime::WinOpenFile(Pascal(c.name).data()), c.result);
        const auto took = std::chrono::steady_clock::now() - start;
        std::stringstream opened;
        opened << std::ifstream(log).rdbuf();
        EXPECT_EQ(opened.str(), c.opened.empty() ? "" : c.opened + "\n");
        EXPECT_EQ(sRaised, c.errors);
        if (c.result == 0) EXPECT_GE(took, std::chrono::milliseconds(4400)) << "the busy cursor's nine steps";
        else EXPECT_LT(took, std::chrono::seconds(3)) << "no busy cursor for a failure";
    }
    runtime::gSilentLoadFailure = 0;
    runtime::SetRuntimeErrorHandler(savedHandler);
    SetAppPath(savedApp);
    SetDesktopOpener("");
}

}  // namespace win_open_file
