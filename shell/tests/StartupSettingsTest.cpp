// What a start reads from its command line, and the frame's placement in the INI file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "host/profile/ProfileFile.h"
#include "shell/FramePlacement.h"
#include "shell/StartupSwitches.h"
#include "testsupport/TempPath.h"

namespace {

// Checks what a start takes from outside: the sorting of command-line arguments into switches,
// documents and unknown options, the activation file that registration leaves behind, and the
// frame rectangle kept in an INI file. Read puts a program name in front of the arguments, since
// the first entry of a command line is not an argument, so the cases list only what a user would
// type. The file tests work in temporary folders and compare the exact text written, and the
// placement cases go through a write and then a read, so both sides must agree on the keys.
StartupSwitches Read(std::vector<const char*> args) {
    args.insert(args.begin(), "korvan");
    return ReadStartupSwitches(static_cast<int>(args.size()), args.data());
}

TEST(StartupSwitchesTest, SwitchesAndDocuments) {
    struct Case {
        const char* arg;
        bool embedding, unreg, reg, document;
    };
    // The server switches match in any case and even without a prefix, while Embedding needs its
    // exact spelling. "/embedding" then counts as a document rather than an unknown option, as an
    // absolute path also begins with a slash.
    const Case cases[] = {
        {"/Embedding", true, false, false, false},
        {"-Embedding", true, false, false, false},
        {"/embedding", false, false, false, true},      // exact case only
        {"/UnregServer", false, true, false, false},
        {"UNREGSERVER", false, true, false, false},
        {"/regserver", false, false, true, false},
        {"/home/me/RegServer.mok", false, false, false, true},   // a path stays a document
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const StartupSwitches s = Read({c.arg});
        EXPECT_EQ(s.embedding, c.embedding);
        EXPECT_EQ(s.unregisterServer, c.unreg);
        EXPECT_EQ(s.registerServer, c.reg);
        EXPECT_EQ(s.documents.size(), c.document ? 1u : 0u);
    }
    // Switches and documents may be mixed, and an unknown option does not end the reading: b.mok
    // and --version behind it still count.
    const StartupSwitches s = Read({"--headless", "a.mok", "--bogus", "b.mok", "--version"});
    EXPECT_TRUE(s.headless);
    EXPECT_TRUE(s.version);
    EXPECT_EQ(s.documents, (std::vector<std::string>{"a.mok", "b.mok"}));
    EXPECT_EQ(s.unknownOptions, std::vector<std::string>{"--bogus"});
}

TEST(StartupSwitchesTest, RegistrationIsABusActivationFileOfTheUser) {
    testsupport::TempFolder data("reg");
    // The test makes no dbus-1/services folder, so registration has to create it. The quotes
    // inside the path must come out with a backslash in front.
    ASSERT_TRUE(RegisterServer(data.Path(), "/opt/my \"korvan\"/korvan"));
    const std::string file = data.Path() + "/dbus-1/services/org.korvan.Link.Korvan.service";
    EXPECT_EQ(ActivationFilePath(data.Path()), file);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "[D-BUS Service]\nName=org.korvan.Link.Korvan\nExec=\"/opt/my \\\"korvan\\\"/korvan\" -Embedding\n")
        << "the path quoted for the bus's splitting";
    ASSERT_TRUE(RegisterServer(data.Path(), "/usr/bin/korvan")) << "written again over the old one";
    ASSERT_TRUE(UnregisterServer(data.Path()));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(std::filesystem::exists(data.Path() + "/dbus-1/services")) << "the folder stays";
}

TEST(FramePlacementTest, FrameRoundTripAndTheDefaultRectangle) {
    testsupport::TempFolder folder("ini");
    const std::string ini = folder.Path() + "/Korvan.INI";
    const FrameBounds screen{0, 0, 800, 600};

    // Nothing stored: the default placement, 3D and scroll bars on.
    FramePlacement p = ReadFramePlacement(ini, screen);
    EXPECT_EQ(p.rect.right, 800);
    EXPECT_EQ(p.rect.bottom, 600);
    EXPECT_TRUE(p.threeD);
    EXPECT_EQ(p.scrollBars, 1);
    EXPECT_FALSE(p.maximized);

    struct Case {
        FrameBounds frame;
        bool maximized;
        bool used;
    };
    const Case cases[] = {
        {{10, 20, 610, 420}, false, true},
        {{0, 0, 800, 600}, true, true},
        {{0, 0, 801, 600}, false, false},   // one pixel beyond the screen
        {{-1, 0, 700, 500}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.right);
        ASSERT_TRUE(WriteFramePlacement(ini, c.frame, c.maximized));
        p = ReadFramePlacement(ini, screen);
        EXPECT_EQ(p.useStored, c.used);
        // A stored frame is used only if it lies wholly on the screen: a right edge of 800 fits,
        // 801 does not. The maximized flag is read back even when the rectangle is refused, as in
        // the last row.
        const FrameBounds expected = c.used ? c.frame : screen;
        EXPECT_EQ(p.rect.left, expected.left);
        EXPECT_EQ(p.rect.top, expected.top);
        EXPECT_EQ(p.rect.right, expected.right);
        EXPECT_EQ(p.rect.bottom, expected.bottom);
        EXPECT_EQ(p.maximized, c.maximized);
    }
    // The keys are written in order under [FRAME]; other sections and keys stay.
    {
        // Opening for output empties the file, so the [FRAME] section of the loop is gone and must
        // be added again. The block closes the stream, which puts the text on disk before the next
        // write reads it.
        std::ofstream out(ini);
        out << "[MDI]\n3D=0\nScrollBars=0\n\n[Other]\nkeep=yes\n";
    }
    ASSERT_TRUE(WriteFramePlacement(ini, FrameBounds{1, 2, 3, 4}, false));
    std::ifstream in(ini);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[MDI]\n3D=0\nScrollBars=0\n\n[Other]\nkeep=yes\n\n[FRAME]\nMaximized=0\nleft=1\ntop=2\nright=3\nbottom=4\n");
    p = ReadFramePlacement(ini, screen);
    // Both values are the opposite of the defaults, so they must have been read from the [MDI]
    // section that the write left in place.
    EXPECT_FALSE(p.threeD);
    EXPECT_EQ(p.scrollBars, 0);
}

}  // namespace
