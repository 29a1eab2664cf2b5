// OpenURL hands the text to the desktop's opener as one argument, and turns a missing
// opener into the code for "no program is associated".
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
    for (const std::string address :
         {"https://example.invalid/a?b=c&d", "file:///tmp/a b/it's \"here\".mok",
          "https://example.invalid/x;touch pwned;$(touch pwned2)`touch pwned3`"}) {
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
