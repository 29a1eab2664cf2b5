// OpenURL hands the text to the desktop's opener as one argument, and turns a missing
// opener, or one that fails, into the code for "no program is associated"; a document
// that is not there is "file not found" and reaches no opener.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "runtime/launch/OpenURL.h"
#include "shell/host/Launching.h"
#include "testsupport/TempPath.h"

TEST(OpenURL, TheOpenerGetsTheAddress) {
    const testsupport::TempFolder folder("openurl");
    const std::string opener = folder.Path() + "/opener", log = folder.Path() + "/log";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << log << ".tmp\" && mv \"" << log << ".tmp\" \""
                          << log << "\"\n";
    chmod(opener.c_str(), 0755);
    SetDesktopOpener(opener);
    // Quotes, blanks, `;`, `$(...)` and backquotes reach the opener untouched, as one
    // argument: no shell ever sees them.
    const std::string document = folder.Path() + "/it's \"here\".mok";
    std::ofstream(document) << "model";
    for (const std::string address :
         {std::string("https://example.invalid/a?b=c&d"), "file://" + document, document,
          std::string("https://example.invalid/x;touch pwned;$(touch pwned2)`touch pwned3`")}) {
        std::filesystem::remove(log);
        Str255 url = {static_cast<unsigned char>(address.size())};
        address.copy(reinterpret_cast<char*>(url + 1), address.size());
        EXPECT_EQ(runtime::OpenURL(url), 0);
        for (int k = 0; k < 300 && !std::filesystem::exists(log); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::stringstream got;
        got << std::ifstream(log).rdbuf();
        EXPECT_EQ(got.str(), address);
    }
    EXPECT_FALSE(std::filesystem::exists("pwned") || std::filesystem::exists("pwned2") ||
                 std::filesystem::exists("pwned3"));
    const unsigned char url[] = "\x1Fhttps://example.invalid/a?b=c&d";

    SetDesktopOpener(folder.Path() + "/none");
    EXPECT_EQ(runtime::OpenURL(url), 31);
    const unsigned char empty[] = "";
    EXPECT_EQ(runtime::OpenURL(empty), 2);
    SetDesktopOpener("");
}

TEST(OpenURL, AMissingDocumentOrAFailingOpenerIsSaid) {
    const testsupport::TempFolder folder("openurlfail");
    const std::string opener = folder.Path() + "/opener", calls = folder.Path() + "/calls";
    // Fails as the desktop's opener does: 2 for a missing file, 4 when nothing opens it.
    std::ofstream(opener) << "#!/bin/sh\necho \"$1\" >> \"" << calls << "\"\ncase \"$1\" in\n"
                          << "  *gone*) exit 2;;\n  *nothing*) exit 4;;\nesac\nexit 0\n";
    chmod(opener.c_str(), 0755);
    SetDesktopOpener(opener);
    std::ofstream(folder.Path() + "/there.mok") << "model";
    struct Case {
        std::string target;
        int32_t code;
        bool reachesOpener;
    };
    const Case cases[] = {
        {folder.Path() + "/missing.mok", 2, false},
        {"file://" + folder.Path() + "/missing%20too.mok", 2, false},
        {folder.Path() + "/there.mok/inside", 3, false},
        {folder.Path() + "/there.mok", 0, true},
        {"https://example.invalid/gone", 2, true},
        {"https://example.invalid/nothing", 31, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::filesystem::remove(calls);
        Str255 url = {static_cast<unsigned char>(c.target.size())};
        c.target.copy(reinterpret_cast<char*>(url + 1), c.target.size());
        EXPECT_EQ(runtime::OpenURL(url), c.code);
        EXPECT_EQ(std::filesystem::exists(calls), c.reachesOpener);
    }
    SetDesktopOpener("");
}
