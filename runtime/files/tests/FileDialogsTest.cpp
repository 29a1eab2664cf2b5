// Block code's files named by the user: an empty name shows the open dialog (of the kinds
// the "*." shorthand picks) or the save dialog, and Cancel gives 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "blockcall/OpenFiles.h"
#include "blockcall/RuntimeErrorHook.h"
#include "host/display/HeadlessDisplay.h"
#include "runtime/files/FileFunctions.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/stdfile/StandardFile.h"

namespace {

using testsupport::P;

class FileDialogs : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        old_ = runtime::SetRuntimeErrorHandler([](int32_t, const char*) {});
        for (const char* name : {"data.txt", "values.dat"}) std::ofstream(temp_.Path(name)) << "1\t2\r\n";
        int32_t dirID = 0;
        ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID), noErr);
        LMSetCurDirStore(dirID);
    }
    void TearDown() override {
        for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
        runtime::SetRuntimeErrorHandler(old_);
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    void Type(const std::string& text) {
        for (char ch : text) display.PostKey(0, static_cast<uint8_t>(ch));
    }
    void Return() { display.PostKey(kVKReturn, 0x0D); }
    void Escape() { display.PostKey(kVKEscape, 0x1B); }
    // The full path of an open file, empty for 0.
    static std::string PathOf(int32_t ref) {
        const OpenFileEntry* e = OpenFileByRef(ref);
        return e != nullptr ? e->path : std::string();
    }

    host::HeadlessDisplay& display = host::Headless();
    runtime::RuntimeErrorHandler old_ = nullptr;
    const testsupport::TempFolder temp_{"filedialogs"};
};

TEST_F(FileDialogs, AnEmptyNameAsksForTheFileOfTheKindsTheShorthandPicks) {
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* chosen;   // empty: nothing opened
    };
    const std::string txt = temp_.Path("data.txt"), dat = temp_.Path("values.dat");
    const std::vector<Case> cases = {
        {"", [&] { Type(txt); Return(); }, "data.txt"},
        {"", [&] { Type(dat); Return(); }, "values.dat"},
        {"*.TXT", [&] { Type(txt); Return(); }, "data.txt"},
        {"*.txt", [&] { Type(dat); Return(); Escape(); }, ""},
        {"*.dat", [&] { Type(dat); Return(); }, "values.dat"},
        {"*.d", [&] { Type(txt); Return(); Escape(); }, ""},
        {"", [&] { Escape(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " -> " + c.chosen);
        display.Clear();
        events::AdvanceFakeClock(100);
        c.script();
        const int32_t ref = runtime::fileOpen(P(c.name), P("Which table?"));
        EXPECT_EQ(ref != 0, c.chosen[0] != 0);
        if (ref != 0) {
            EXPECT_EQ(PathOf(ref), temp_.Path(c.chosen));
        }
        for (OpenFileEntry& e : gOpenFiles) CloseOpenFile(e);
    }
}

TEST_F(FileDialogs, AnEmptyNameForANewFileAsksWhereToSaveIt) {
    display.Clear();
    Type(temp_.Path("results.txt"));
    Return();
    const int32_t ref = runtime::fileNew(P(""), P(""));
    ASSERT_NE(ref, 0);
    EXPECT_EQ(PathOf(ref), temp_.Path("results.txt"));
    runtime::fileWrite(ref, P("x"), P(""), 1);
    runtime::fileClose(ref);
    std::ifstream in(temp_.Path("results.txt"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "x\r\n");

    display.Clear();
    Escape();
    EXPECT_EQ(runtime::fileNew(P(""), P("Save the results as:")), 0) << "cancelled";
}

}  // namespace

namespace {

// The report and trace openers force the put-file dialog even for a named file: it opens
// in that name's folder with the name offered, and the force holds for one call only.
TEST_F(FileDialogs, AForcedNewFileIsAskedForWithItsNameOfferedInItsFolder) {
    const std::string folder = temp_.Path("reports");
    std::filesystem::create_directory(folder);
    const std::string offered = folder + "/Tank Report.txt";

    display.Clear();
    Return();   // takes the name offered, in the folder shown
    gForceFileNewDlg = true;
    int32_t ref = runtime::fileNew(P(offered.c_str()), P(""));
    EXPECT_FALSE(gForceFileNewDlg) << "one call only";
    ASSERT_NE(ref, 0);
    EXPECT_EQ(PathOf(ref), offered);
    runtime::fileClose(ref);

    display.Clear();
    Type("Other.txt");   // typed over the name offered
    Return();
    gForceFileNewDlg = true;
    ref = runtime::fileNew(P(offered.c_str()), P("Save the report as:"));
    ASSERT_NE(ref, 0);
    EXPECT_EQ(PathOf(ref), folder + "/Other.txt");
    runtime::fileClose(ref);

    display.Clear();
    Escape();
    gForceFileNewDlg = true;
    EXPECT_EQ(runtime::fileNew(P(offered.c_str()), P("")), 0) << "cancelled";
    EXPECT_FALSE(gForceFileNewDlg);

    // Not forced: a name is used as it is, and the Escape waiting is no dialog's.
    display.Clear();
    Escape();
    ref = runtime::fileNew(P((folder + "/Direct.txt").c_str()), P(""));
    ASSERT_NE(ref, 0);
    EXPECT_EQ(PathOf(ref), folder + "/Direct.txt");
    runtime::fileClose(ref);
    display.Clear();
}

// Without a name the dialog offers the program's untitled name in the folder it starts in.
TEST_F(FileDialogs, AnUnnamedNewFileIsOfferedTheUntitledName) {
    display.Clear();
    Return();
    const int32_t ref = runtime::fileNew(P(""), P(""));
    ASSERT_NE(ref, 0);
    EXPECT_EQ(PathOf(ref), temp_.Path("Untitled"));
    runtime::fileClose(ref);
}

}  // namespace
