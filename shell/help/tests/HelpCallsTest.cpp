// Help calls: a bare help file name found in the help folder, a path kept as it is, and
// HTML help handed to the desktop's opener as one argument.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell/help/HelpCalls.h"
#include "shell/host/Launching.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

TEST(HelpCalls, FindsBareNamesInTheHelpFolderAndOpensHtmlWithTheDesktop) {
    testsupport::TempFolder help("helpfolder");
    std::ofstream(help.Path("Korvan.htm")) << "<html></html>";
    gAppHelpPath = help.Path() + "/";
    EXPECT_EQ(HelpFilePath(testsupport::P("Korvan.htm")), help.Path("Korvan.htm"));
    EXPECT_EQ(HelpFilePath(testsupport::P("Other.htm")), "Other.htm") << "not in the folder: unchanged";
    EXPECT_EQ(HelpFilePath(testsupport::P("/opt/x/Korvan.htm")), "/opt/x/Korvan.htm");

    // The opener gets the path as one argument, whatever characters it holds.
    const std::string seen = help.Path("seen");
    const std::string opener = help.Path("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << seen << "'\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const std::string saved = DesktopOpener();
    SetDesktopOpener(opener);
    std::ofstream(help.Path("a;b $x.htm")) << "";
    EXPECT_EQ(CallHelp(testsupport::P("a;b $x.htm"), 0, nullptr, true), 0);
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i) usleep(10000);
    usleep(20000);
    std::ifstream in(seen);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, help.Path("a;b $x.htm"));
    EXPECT_EQ(CallHelp(testsupport::P(""), 0, nullptr, true), 0) << "an empty name does nothing";
    SetDesktopOpener(saved);
    gAppHelpPath.clear();
}

}  // namespace
